namespace Ondrel.Engine
{
    // The tweening library's getter of a tweened value.
    public delegate T TweenGetter<T>();
}
