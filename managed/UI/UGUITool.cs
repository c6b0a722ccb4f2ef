using System;
using System.Runtime.CompilerServices;
using Ondrel.Engine;
using Ondrel.Engine.UI;

// Wires a template's controls by name in one call each. A missing control (or a null binder)
// is logged as "<Op> Error, obj is null: " + name and yields null. Buttons and input fields
// keep their other listeners; drop-downs, toggles and sliders keep only the last binding.
public static class UGUITool
{
    const int SET_TEXT = 0, SET_BUTTON = 1, SET_INPUT_FIELD = 2, SET_DROP_DOWN = 3, SET_TOGGLE = 4, SET_SLIDER = 5;

    public static Text SetText(PrefabBinder binder, string name, string text)
    {
        return (Text)Bind(binder, name, SET_TEXT, text, null);
    }
    // The callback receives the button's scene object.
    public static Button SetButton(PrefabBinder binder, string name, Action<SceneObject> callback)
    {
        return (Button)Bind(binder, name, SET_BUTTON, null, callback);
    }
    // At the end of editing, with the edited text.
    public static InputField SetInputField(PrefabBinder binder, string name, Action<string> callback)
    {
        Action edited = null;
        if (callback != null) edited = () => callback(EditedText());
        return (InputField)Bind(binder, name, SET_INPUT_FIELD, null, edited);
    }
    public static Dropdown SetDropDown(PrefabBinder binder, string name, Action<int> callback)
    {
        return (Dropdown)Bind(binder, name, SET_DROP_DOWN, null, callback);
    }
    public static Toggle SetToggle(PrefabBinder binder, string name, Action<bool> callback)
    {
        return (Toggle)Bind(binder, name, SET_TOGGLE, null, callback);
    }
    public static Slider SetSlider(PrefabBinder binder, string name, Action<float> callback)
    {
        return (Slider)Bind(binder, name, SET_SLIDER, null, callback);
    }

    static Ondrel.Engine.Object Bind(PrefabBinder binder, string name, int op, string text, Delegate callback)
    {
        int kind;
        int id = BindNative(Ondrel.Engine.Object.IdOf(binder), name, op, text, callback, out kind);
        return NativeObjects.Wrap(id, kind);
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int BindNative(int binderId, string name, int op, string text, Delegate callback, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string EditedText();
}
