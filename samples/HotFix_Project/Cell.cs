using System;

namespace HotFix_Project
{
    // A grid cell that native containers key by its coordinates.
    public class Cell : IEquatable<Cell>
    {
        public int x, y;
        public static int s_equalsCalls;

        public Cell() { }

        public static Cell At(int x, int y) { return new Cell { x = x, y = y }; }

        public bool Equals(Cell other)
        {
            s_equalsCalls++;
            return other != null && other.x == x && other.y == y;
        }

        public override int GetHashCode() { return x * 31 + y; }
        public static int EqualsCalls() { return s_equalsCalls; }
    }
}
