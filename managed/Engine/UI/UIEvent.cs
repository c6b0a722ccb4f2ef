using System;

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
