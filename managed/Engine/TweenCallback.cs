namespace Ondrel.Engine
{
    // The tweening library's completion callback.
    public delegate void TweenCallback();
}
