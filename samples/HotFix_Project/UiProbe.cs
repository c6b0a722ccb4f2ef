using System.Globalization;
using System.Text;
using Ondrel.Engine;
using Ondrel.Engine.UI;

namespace HotFix_Project
{
    // Reaches every UI binding helper and widget operation from the script side, for the
    // host's tests; what the callbacks hear is kept in Heard.
    public static class UiProbe
    {
        static readonly StringBuilder s_heard = new StringBuilder();

        static void Note(string what) { s_heard.Append(what).Append(';'); }
        static string F(float v) { return v.ToString(CultureInfo.InvariantCulture); }

        public static string Heard() { string text = s_heard.ToString(); s_heard.Length = 0; return text; }

        // Binds the panel's controls by name; returns what each call returned.
        public static string Bind()
        {
            PrefabBinder binder = PrefabBinder.Of(SceneObject.Find("Panel"));
            var line = new StringBuilder();
            line.Append(UGUITool.SetText(binder, "Title", "商店 Shop").text).Append(' ');
            line.Append(UGUITool.SetButton(binder, "Buy", obj => Note("buy " + obj.name)).sceneObject.name).Append(' ');
            line.Append(UGUITool.SetInputField(binder, "Name", text => Note("name " + text)).sceneObject.name).Append(' ');
            line.Append(UGUITool.SetDropDown(binder, "Sort", index => Note("sort " + index)).sceneObject.name).Append(' ');
            line.Append(UGUITool.SetToggle(binder, "Sound", on => Note("sound " + on)).sceneObject.name).Append(' ');
            line.Append(UGUITool.SetSlider(binder, "Volume", v => Note("volume " + F(v))).sceneObject.name).Append(' ');
            line.Append(UGUITool.SetButton(binder, "Nope", obj => Note("never")) == null ? "missing" : "found").Append(' ');
            line.Append(UGUITool.SetToggle(null, "Sound", null) == null ? "missing" : "found");
            return line.ToString();
        }

        // Sets the value controls from the script, which notifies the bound callbacks.
        public static void SetValues()
        {
            PrefabBinder binder = PrefabBinder.Of(SceneObject.Find("Panel"));
            UGUITool.SetToggle(binder, "Sound", on => Note("sound again " + on)).isOn = true;
            UGUITool.SetSlider(binder, "Volume", null).value = 0.25f;
            Dropdown sort = UGUITool.SetDropDown(binder, "Sort", index => Note("sort again " + index));
            sort.value = 0;
            Note("read " + sort.value);
        }

        public static void Listen()
        {
            UIEventListener listener = UIEventListener.Get(SceneObject.Find("Card"));
            listener.EOnPointerDown = e => Note("down " + e.pointerId + " " + e.position);
            listener.EOnPointerClick = e => Note("click " + e.pointerId + " " + e.position);
            listener.EBeginDrag = e => Note("begin " + e.pointerId);
            listener.EOnDrag = e => Note("drag " + e.delta);
            listener.EOnEndDrag = e => Note("end " + e.position);
            listener.EOnPointerUp = null;
        }

        public static string Widgets()
        {
            var line = new StringBuilder();
            Drag sword = Drag.Of(SceneObject.Find("Sword"));
            sword.OnInit(SceneObject.Find("Top").transform);
            sword.SetIsRaycast(true);
            Drag.SetPosandParent(SceneObject.Find("Gem").transform, SceneObject.Find("Slot1").transform);
            line.Append(Drag.Of(SceneObject.Find("Top")) == null ? "no drag" : "drag").Append(' ');

            RotaryTablePanel wheel = RotaryTablePanel.Of(SceneObject.Find("Wheel"));
            wheel.SetHaloPos(2);
            wheel.OnClickDrawFun();
            line.Append(wheel.haloIndex).Append(' ').Append(wheel.isOnClickPlaying).Append(' ')
                .Append(wheel.drawEnd).Append(' ').Append(wheel.rewardIndex >= 0 && wheel.rewardIndex < 4).Append(' ');

            CameraCol camera = CameraCol.Instance;
            camera.wealth = 0.5f;
            camera.SetCameraPos(4);
            line.Append(F(camera.wealth)).Append(' ').Append(F(camera.sceneObject.transform.position.x)).Append(' ');

            InputUtils.DisablePlayerInput();
            return line.ToString();
        }

        public static void EnableInput() { InputUtils.EnablePlayerInput(); }

        // EventHandler.OnEndDrag: the script accepts the drop by moving the element onto its target.
        public static void Dropped(SceneObject element, SceneObject target, SceneObject from)
        {
            Note("dropped " + element.name + " on " + target.name + " from " + from.name);
            Drag.SetPosandParent(element.transform, target.transform);
        }
    }
}
