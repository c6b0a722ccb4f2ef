namespace Ondrel.Engine
{
    // A loaded asset; assets are cached for the life of the process.
    public class Asset : Object
    {
        internal Asset(int id) : base(id) { }
    }
}
