// An assembly the stale script is built against and that the client does not ship.
namespace Missing
{
    public static class Toolkit
    {
        public static void Prepare() { }
    }
}
