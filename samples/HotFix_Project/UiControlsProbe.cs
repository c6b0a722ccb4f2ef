using System;
using System.Globalization;
using System.Text;
using Ondrel.Engine;
using Ondrel.Engine.UI;

namespace HotFix_Project
{
    // Lays out, colours and wires a small shop screen under "Canvas" the way a game screen
    // does, for the host's tests; what the button's listeners hear is kept in Heard.
    public static class UiControlsProbe
    {
        static readonly StringBuilder s_heard = new StringBuilder();

        static void Note(string what) { s_heard.Append(what).Append(';'); }
        static string F(float v) { return v.ToString("0.##", CultureInfo.InvariantCulture); }
        static string F(Vector2 v) { return "(" + F(v.x) + ", " + F(v.y) + ")"; }
        static string F(Rect r) { return "[" + F(r.x) + ", " + F(r.y) + ", " + F(r.width) + ", " + F(r.height) + "]"; }

        public static string Heard() { string text = s_heard.ToString(); s_heard.Length = 0; return text; }

        static RectTransform Place(string name, Transform parent)
        {
            SceneObject obj = SceneObject.Create(name);
            RectTransform rect = obj.AddComponent<RectTransform>();
            rect.SetParent(parent, false);
            return rect;
        }
        static Button Buy() { return SceneObject.Find("Canvas/Panel/Buy").GetComponent<Button>(); }

        // A panel inset 8 from the screen's edges, a title along its top, a centred button with
        // a label, and a faint veil over the button that lets taps through.
        public static string Build()
        {
            Transform canvas = SceneObject.Find("Canvas").transform;
            RectTransform panel = Place("Panel", canvas);
            panel.anchorMin = Vector2.zero;
            panel.anchorMax = Vector2.one;
            panel.offsetMin = new Vector2(8, 8);
            panel.offsetMax = new Vector2(-8, -8);
            panel.sceneObject.AddComponent<Image>().color = new Color(0.12f, 0.16f, 0.3f);

            RectTransform title = Place("Title", panel);
            title.anchorMin = new Vector2(0, 1);
            title.anchorMax = new Vector2(1, 1);
            title.pivot = new Vector2(0.5f, 1);
            title.sizeDelta = new Vector2(-8, 26);
            title.anchoredPosition = new Vector2(0, -4);
            Text titleText = title.sceneObject.AddComponent<Text>();
            titleText.text = "Shop";
            titleText.fontSize = 18;
            titleText.alignment = TextAnchor.MiddleCenter;
            titleText.color = new Color(1, 0.85f, 0.2f);
            titleText.raycastTarget = false;

            RectTransform buy = Place("Buy", panel);
            buy.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 72);
            buy.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, 30);
            buy.anchoredPosition = new Vector2(0, -12);
            Image buyImage = buy.sceneObject.AddComponent<Image>();
            buyImage.color = new Color(0.2f, 0.7f, 0.3f);
            Button button = buy.sceneObject.AddComponent<Button>();
            button.image = buyImage;

            RectTransform label = Place("Label", buy);
            label.anchorMin = Vector2.zero;
            label.anchorMax = Vector2.one;
            label.sizeDelta = Vector2.zero;
            Text labelText = label.sceneObject.AddComponent<Text>();
            labelText.text = "Buy";
            labelText.fontSize = 14;
            labelText.alignment = TextAnchor.MiddleCenter;
            labelText.color = Color.black;
            labelText.raycastTarget = false;

            RectTransform veil = Place("Veil", panel);
            veil.sizeDelta = new Vector2(80, 36);
            veil.anchoredPosition = buy.anchoredPosition;
            Image veilImage = veil.sceneObject.AddComponent<Image>();
            veilImage.color = new Color(1, 1, 1, 0.25f);
            veilImage.raycastTarget = false;

            return F(panel.rect) + " " + F(title.rect) + " " + F(buy.rect) + " " + F(buy.anchoredPosition) + " " +
                   buy.GetSiblingIndex() + "/" + veil.GetSiblingIndex() + " " + (button.image == buyImage) + " " +
                   (buy.sceneObject.GetComponent<RectTransform>() == buy.sceneObject.transform);
        }

        static void HeardA() { Note("a"); }
        static void Fails() { throw new InvalidOperationException("the shop is closed"); }

        // Three listeners on the button, the middle one failing.
        public static void Listen()
        {
            Button.ButtonClickedEvent onClick = Buy().onClick;
            onClick.AddListener(HeardA);
            onClick.AddListener(Fails);
            onClick.AddListener(() => Note("b"));
        }

        // One change to the screen by name; the tests tap the button afterwards.
        public static void Apply(string change)
        {
            Image veil = SceneObject.Find("Canvas/Panel/Veil").GetComponent<Image>();
            switch (change)
            {
                case "none": break;
                case "veil catches": veil.raycastTarget = true; break;
                case "veil catches behind": veil.raycastTarget = true; veil.transform.SetAsFirstSibling(); break;
                case "not interactable": Buy().interactable = false; break;
                case "inactive": Buy().sceneObject.SetActive(false); break;
                case "panel inactive": SceneObject.Find("Canvas/Panel").SetActive(false); break;
                case "moved away": ((RectTransform)Buy().transform).anchoredPosition = new Vector2(0, 30); break;
                default: throw new ArgumentException("no change " + change);
            }
        }

        // Each step of managing the listeners, then what a tap would hear is up to the test.
        public static void RemoveA() { Buy().onClick.RemoveListener(HeardA); }
        public static void InvokeClick() { Buy().onClick.Invoke(); }
        public static void RemoveAll() { Buy().onClick.RemoveAllListeners(); }

        public static string States()
        {
            Button button = Buy();
            SceneObject panel = SceneObject.Find("Canvas/Panel");
            return button.interactable + " " + button.IsInteractable() + " " + button.sceneObject.activeSelf + " " +
                   button.sceneObject.activeInHierarchy + " " + panel.activeSelf;
        }

        // The members read back, the hierarchy reordered, and what bad values raise.
        public static string Members()
        {
            var line = new StringBuilder();
            Text title = SceneObject.Find("Canvas/Panel/Title").GetComponent<Text>();
            title.lineSpacing = 1.5f;
            title.horizontalOverflow = HorizontalWrapMode.Overflow;
            title.resizeTextForBestFit = true;
            title.resizeTextMinSize = 8;
            title.resizeTextMaxSize = 24;
            line.Append(title.fontSize).Append(' ').Append(title.alignment).Append(' ').Append(F(title.lineSpacing)).Append(' ')
                .Append(title.horizontalOverflow).Append(' ').Append(title.resizeTextForBestFit).Append(' ')
                .Append(title.resizeTextMinSize).Append('-').Append(title.resizeTextMaxSize).Append(' ')
                .Append(title.preferredWidth > 0).Append(' ').Append(title.color).Append(' ');

            Graphic graphic = SceneObject.Find("Canvas/Panel/Veil").GetComponent<Graphic>();
            line.Append(graphic is Image).Append(' ').Append(graphic.rectTransform.sizeDelta.x).Append(' ');

            Transform panel = SceneObject.Find("Canvas/Panel").transform;
            Transform veil = panel.GetChild(2);
            veil.SetSiblingIndex(-5);
            line.Append(veil.sceneObject.name).Append(" ").Append(veil.GetSiblingIndex()).Append(" ").Append(panel.GetChild(0).sceneObject.name).Append(' ');
            veil.SetAsLastSibling();
            line.Append(veil.GetSiblingIndex()).Append(' ').Append(veil.parent == panel).Append(' ');

            SceneObject plain = SceneObject.Create("Plain");
            line.Append(plain.transform is RectTransform).Append(' ');
            plain.AddComponent<RectTransform>();
            RectTransform rect = plain.transform as RectTransform;
            line.Append(rect != null).Append(' ').Append(F(rect.rect)).Append(' ');
            rect.SetInsetAndSizeFromParentEdge(RectTransform.Edge.Left, 4, 20);
            line.Append(F(rect.anchorMin)).Append(F(rect.sizeDelta.x)).Append(' ');
            RawImage picture = SceneObject.Create("Picture").AddComponent<RawImage>();
            picture.color = new Color(0, 0, 1, 0.5f);
            picture.uvRect = new Rect(0.25f, 0, 0.5f, 1);
            Image frame = SceneObject.Create("Frame").AddComponent<Image>();
            frame.type = Image.Type.Sliced;
            frame.preserveAspect = true;
            line.Append(F(picture.uvRect)).Append(F(picture.color.a)).Append(' ').Append(frame.type).Append(' ');
            var corners = new Vector3[4];
            ((RectTransform)panel).GetWorldCorners(corners);
            line.Append(F(corners[0].x)).Append(',').Append(F(corners[2].y)).Append(' ');

            line.Append(Raised(() => title.fontSize = 0)).Append(' ');
            line.Append(Raised(() => title.alignment = (TextAnchor)9)).Append(' ');
            line.Append(Raised(() => title.color = new Color(float.NaN, 0, 0))).Append(' ');
            line.Append(Raised(() => rect.anchoredPosition = new Vector2(float.PositiveInfinity, 0))).Append(' ');
            line.Append(Raised(() => rect.SetSizeWithCurrentAnchors((RectTransform.Axis)2, 5))).Append(' ');
            line.Append(Raised(() => panel.GetChild(9))).Append(' ');
            line.Append(Raised(() => panel.SetParent(veil))).Append(' ');
            line.Append(Raised(() => Buy().onClick.AddListener(null))).Append(' ');
            line.Append(Raised(() => plain.AddComponent<Graphic>())).Append(' ');
            line.Append(Raised(() => frame.type = (Image.Type)7));
            return line.ToString();
        }

        static T Control<T>(string name) where T : Component { return SceneObject.Find("Canvas/" + name).GetComponent<T>(); }
        static void HeardSound(bool on) { Note("sound " + on); }

        // Listeners on the value controls the test placed under the canvas.
        public static void ListenToValues()
        {
            Control<Toggle>("Sound").onValueChanged.AddListener(HeardSound);
            Control<Slider>("Volume").onValueChanged.AddListener(v => Note("volume " + F(v)));
            Control<Dropdown>("Sort").onValueChanged.AddListener(i => Note("sort " + i));
            Control<ScrollRect>("List").onValueChanged.AddListener(p => Note("list " + F(p)));
        }
        public static void InvokeValues()
        {
            Control<Toggle>("Sound").onValueChanged.Invoke(true);
            Control<Slider>("Volume").onValueChanged.Invoke(0.75f);
            Control<Dropdown>("Sort").onValueChanged.Invoke(0);
            Control<ScrollRect>("List").onValueChanged.Invoke(new Vector2(0.5f, 1));
        }
        public static void StopValues()
        {
            Control<Toggle>("Sound").onValueChanged.RemoveListener(HeardSound);
            Control<Slider>("Volume").onValueChanged.RemoveAllListeners();
            Control<Dropdown>("Sort").onValueChanged.RemoveAllListeners();
            Control<ScrollRect>("List").onValueChanged.RemoveAllListeners();
        }

        static Button s_kept;
        static Image s_keptImage;

        public static void KeepButton() { s_kept = Buy(); s_keptImage = s_kept.image; }
        // After the button's object was destroyed: every member of the kept proxies raises.
        public static string AfterDestroy()
        {
            return Raised(() => s_kept.onClick.AddListener(HeardA)) + " " + Raised(() => s_kept.onClick.Invoke()) + " " +
                   Raised(() => s_kept.interactable = true) + " " + Raised(() => s_keptImage.color = Color.white) + " " +
                   Raised(() => s_keptImage.rectTransform.sizeDelta = Vector2.one);
        }

        static RectTransform[] s_row;
        static Image[] s_rowImages;

        // A row of count images for the benchmarks, moved and tinted as a per-frame script would.
        public static void MakeRow(int count)
        {
            s_row = new RectTransform[count];
            s_rowImages = new Image[count];
            for (int i = 0; i < count; ++i)
            {
                s_row[i] = SceneObject.Create("Cell" + i).AddComponent<RectTransform>();
                s_rowImages[i] = s_row[i].sceneObject.AddComponent<Image>();
            }
        }
        public static void MoveRow(float x)
        {
            for (int i = 0; i < s_row.Length; ++i)
            {
                s_row[i].anchoredPosition = new Vector2(x + i, 0);
                s_rowImages[i].color = new Color(x, 0, 0);
            }
        }

        static string Raised(Action action)
        {
            try { action(); return "none"; }
            catch (Exception e) { return e.GetType().Name; }
        }
    }
}
