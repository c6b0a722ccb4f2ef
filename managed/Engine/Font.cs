namespace Ondrel.Engine
{
    // A TrueType or OpenType font asset.
    public sealed class Font : Asset
    {
        internal Font(int id) : base(id) { }
    }
}
