using System;
using System.Collections;

namespace HotFix_Project
{
    // An enumerator whose current element exists only under the explicit interface name; the
    // engine steps it as a routine.
    public class Countdown : IEnumerator, IDisposable
    {
        int m_left = 3;

        public bool MoveNext()
        {
            if (m_left == 0) return false;
            m_left--;
            GameLogger.Log("[Countdown]" + m_left);
            return true;
        }

        object IEnumerator.Current { get { return m_left; } }
        public void Reset() { m_left = 3; }
        public static string Show(object value) { return value == null ? "null" : value.ToString(); }
        void IDisposable.Dispose() { GameLogger.Log("[Countdown]disposed"); }
    }

    // A script class with its own text form.
    public class Named
    {
        public override string ToString() { return "named item"; }
    }
}
