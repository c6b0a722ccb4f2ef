namespace Ondrel.Engine
{
    // The tweening library's setter of a tweened value.
    public delegate void TweenSetter<T>(T value);
}
