using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // A listener of a control's event without arguments.
    public delegate void UIAction();

    // A control's listener list. The listeners live on the native control, in the order they
    // were added, and go with it: calls on the event of a destroyed control raise
    // ObjectDisposedException. A listener that throws is logged and the others still run.
    // A change made while the event is being invoked takes effect from the next invocation.
    public abstract class UIEvent
    {
        // A null listener raises ArgumentNullException; adding one twice makes it run twice.
        public void AddListener(UIAction call)
        {
            if (call == null) throw new ArgumentNullException("call");
            Add(call);
        }
        // Removes every entry equal to call (the same method on the same target); nothing
        // when there is none.
        public void RemoveListener(UIAction call)
        {
            if (call != null) Remove(call);
        }
        // Every listener of the control, the framework's bindings included.
        public abstract void RemoveAllListeners();
        // Calls the listeners whatever the control's state.
        public abstract void Invoke();

        internal abstract void Add(UIAction call);
        internal abstract void Remove(UIAction call);
    }
}

namespace Ondrel.Engine.UI
{
    // A listener of a control's event with its new value.
    public delegate void UIAction<T0>(T0 arg0);

    // A value control's listener list (a toggle's state, a slider's value, a drop-down's index,
    // a scroll rect's position), kept on the native control as UIEvent's are.
    public abstract class UIEvent<T0>
    {
        public void AddListener(UIAction<T0> call)
        {
            if (call == null) throw new ArgumentNullException("call");
            Add(call);
        }
        public void RemoveListener(UIAction<T0> call)
        {
            if (call != null) Remove(call);
        }
        public abstract void RemoveAllListeners();
        // Calls the listeners with arg; the control's own value is not changed.
        public abstract void Invoke(T0 arg0);

        internal abstract void Add(UIAction<T0> call);
        internal abstract void Remove(UIAction<T0> call);
    }

    // One event of one native control: which is ValueEvents' number for it.
    sealed class NativeValueEvent<T0> : UIEvent<T0>
    {
        readonly int m_owner, m_which;

        internal NativeValueEvent(int owner, int which) { m_owner = owner; m_which = which; }

        public override void RemoveAllListeners() { ValueEvents.Clear(m_owner, m_which); }
        public override void Invoke(T0 arg0) { ValueEvents.Invoke(m_owner, m_which, arg0); }
        internal override void Add(UIAction<T0> call) { ValueEvents.Add(m_owner, m_which, call); }
        internal override void Remove(UIAction<T0> call) { ValueEvents.Remove(m_owner, m_which, call); }
    }

    static class ValueEvents
    {
        internal const int TOGGLE = 0, SLIDER = 1, DROPDOWN = 2, SCROLL_RECT = 3;

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Add(int owner, int which, Delegate call);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Remove(int owner, int which, Delegate call);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Clear(int owner, int which);
        // arg arrives boxed: the native side unboxes it as the event's own value type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Invoke(int owner, int which, object arg);
    }
}
