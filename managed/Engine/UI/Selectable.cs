using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // The base of the controls. A control that is not interactable ignores taps.
    public class Selectable : Component
    {
        internal Selectable(int id) : base(id) { }

        public bool interactable { get { return GetInteractable(m_id); } set { SetInteractable(m_id, value); } }
        // Interactable, active, enabled and not blocked by a canvas group above it.
        public bool IsInteractable() { return IsInteractableNative(m_id); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetInteractable(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetInteractable(int id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsInteractableNative(int id);
    }
}
