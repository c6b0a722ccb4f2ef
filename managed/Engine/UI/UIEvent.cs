using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // A listener of a control's event without arguments, and of one with the control's new value.
    public delegate void UIAction();
    public delegate void UIAction<T0>(T0 arg0);

    // A control's listener list. The listeners live on the native control, in the order they
    // were added, and go with it: calls on the event of a destroyed control raise
    // ObjectDisposedException. A listener that throws is logged and the others still run.
    // A change made while the event is being invoked takes effect from the next invocation.
    public class UIEvent
    {
        readonly int m_owner, m_which;

        internal UIEvent(int owner, int which) { m_owner = owner; m_which = which; }

        // A null listener raises ArgumentNullException; adding one twice makes it run twice.
        public void AddListener(UIAction call) { ControlEvents.AddListener(m_owner, m_which, call); }
        // Removes every entry equal to call (the same method on the same target); nothing
        // when there is none.
        public void RemoveListener(UIAction call) { ControlEvents.RemoveListener(m_owner, m_which, call); }
        // Every listener of the control, the framework's bindings included.
        public void RemoveAllListeners() { ControlEvents.Clear(m_owner, m_which); }
        // Calls the listeners whatever the control's state.
        public void Invoke() { ControlEvents.Invoke(m_owner, m_which, null); }
    }

    // The same for an event with a value (a toggle's state, a slider's value, a drop-down's
    // index, a scroll rect's position).
    public class UIEvent<T0>
    {
        readonly int m_owner, m_which;

        internal UIEvent(int owner, int which) { m_owner = owner; m_which = which; }

        public void AddListener(UIAction<T0> call) { ControlEvents.AddListener(m_owner, m_which, call); }
        public void RemoveListener(UIAction<T0> call) { ControlEvents.RemoveListener(m_owner, m_which, call); }
        public void RemoveAllListeners() { ControlEvents.Clear(m_owner, m_which); }
        // Tells the listeners arg0; the control's own value does not change.
        public void Invoke(T0 arg0) { ControlEvents.Invoke(m_owner, m_which, arg0); }
    }

    // The native events by owner and number.
    static class ControlEvents
    {
        internal const int BUTTON_CLICK = 0, TOGGLE = 1, SLIDER = 2, DROPDOWN = 3, SCROLL_RECT = 4;

        internal static void AddListener(int owner, int which, Delegate call)
        {
            if (call == null) throw new ArgumentNullException("call");
            Add(owner, which, call);
        }
        internal static void RemoveListener(int owner, int which, Delegate call)
        {
            if (call != null) Remove(owner, which, call);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Add(int owner, int which, Delegate call);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Remove(int owner, int which, Delegate call);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Clear(int owner, int which);
        // arg arrives boxed (null for none): the native side unboxes it as the event's value type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Invoke(int owner, int which, object arg);
    }
}
