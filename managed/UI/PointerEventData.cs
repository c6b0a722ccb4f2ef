using System.Runtime.InteropServices;

namespace Ondrel.Engine.UI
{
    // A pointer event as a drag callback sees it, by value: positions in UI screen pixels
    // (origin bottom-left, y up), the movement since the event before, and where it was pressed.
    [StructLayout(LayoutKind.Sequential)]
    public struct PointerEventData
    {
        public int pointerId;
        public Vector2 position;
        public Vector2 delta;
        public Vector2 pressPosition;
    }
}
