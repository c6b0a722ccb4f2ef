using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // An on/off control; setting a new state notifies its listeners.
    public sealed class Toggle : Selectable
    {
        internal Toggle(int id) : base(id) { }

        public bool isOn { get { return GetIsOn(m_id); } set { SetIsOn(m_id, value); } }
        // Hears every change of isOn, by a tap or by code.
        public UIEvent<bool> onValueChanged { get { return new UIEvent<bool>(m_id, ControlEvents.TOGGLE); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetIsOn(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetIsOn(int id, bool value);
    }

    // A value between its minimum and maximum; setting a new value notifies its listeners.
    public sealed class Slider : Selectable
    {
        internal Slider(int id) : base(id) { }

        public float value { get { return GetValue(m_id); } set { SetValue(m_id, value); } }
        public UIEvent<float> onValueChanged { get { return new UIEvent<float>(m_id, ControlEvents.SLIDER); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetValue(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetValue(int id, float value);
    }

    // An editable single-line text.
    public sealed class InputField : Selectable
    {
        internal InputField(int id) : base(id) { }

        public string text { get { return GetText(m_id); } set { SetText(m_id, value ?? ""); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetText(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetText(int id, string text);
    }

    // A choice of one option by index.
    public sealed class Dropdown : Selectable
    {
        internal Dropdown(int id) : base(id) { }

        public int value { get { return GetValue(m_id); } set { SetValue(m_id, value); } }
        public UIEvent<int> onValueChanged { get { return new UIEvent<int>(m_id, ControlEvents.DROPDOWN); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetValue(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetValue(int id, int value);
    }
}
