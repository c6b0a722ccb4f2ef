using System;
using System.Globalization;
using System.Runtime.CompilerServices;

namespace ScriptTests
{
    public struct Vector2
    {
        public float x, y;
        public Vector2(float x, float y) { this.x = x; this.y = y; }
    }

    // Same size as Vector2, but another struct.
    public struct IntPair
    {
        public int a, b;
    }

    public static class Calc
    {
        public static Vector2 Swap(Vector2 v) { return new Vector2(v.y, v.x); }
        public static float Length2(int lock_, Vector2 v, int phase) { return v.x * v.x + v.y * v.y + lock_ * 1000 + phase * 100; }
        public static int TakePair(IntPair p) { return p.a + p.b; }
        public static int Add(int a, int b) { return a + b; }
        public static long Widen(long a) { return a * 2; }
        public static float Half(float f) { return f / 2; }
        public static double Twice(double d) { return d * 2; }
        public static bool Not(bool b) { return !b; }
        public static string Echo(string s) { return s == null ? "<null>" : "[" + s + "]"; }
        public static string Describe(object o) { return o == null ? "null" : o.GetType().FullName + ":" + o; }
        public static string FormatFloat(float f) { return f.ToString("F2", CultureInfo.InvariantCulture); }
        public static int Counter;
        public static int ReadCounter() { return Counter; }
        public static void Tick() { Counter++; }
        public static void Flip(bool b) { Counter += b ? 1 : 100; }

        public static void Throw(string message) { Inner(message); }
        [MethodImpl(MethodImplOptions.NoInlining)]
        static void Inner(string message) { throw new InvalidOperationException(message); }
    }

    public class Counter
    {
        public static int Finalized;
        public int Value;
        public Counter() { Value = 10; }
        ~Counter() { Finalized++; }
        public void Add(int n) { Value += n; }
        public int Get() { return Value; }
        public static Counter Make(int v) { var c = new Counter(); c.Value = v; return c; }
        public static int Read(Counter c) { return c == null ? -1 : c.Value; }

        // Runs pending finalizers and returns how many counters have been finalized.
        public static int Settle()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return Finalized;
        }

        public class Nested
        {
            public static string Name() { return "nested"; }
        }
    }

    public abstract class Shape { }

    public struct Pair
    {
        public int A, B;
        public static Pair Make(int a, int b) { return new Pair { A = a, B = b }; }
        public static int Sum(Pair p) { return p.A + p.B; }
    }

    public static class Native
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Fail(string message, bool dead);

        public static string CallFail(string message, bool dead)
        {
            try
            {
                Fail(message, dead);
                return "returned";
            }
            catch (ObjectDisposedException e)
            {
                return "dead:" + e.Message;
            }
            catch (InvalidOperationException e)
            {
                return "caught:" + e.Message;
            }
        }
    }
}
