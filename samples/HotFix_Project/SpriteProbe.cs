using System.Collections.Generic;
using System.Globalization;
using System.Text;
using Ondrel.Engine;
using Ondrel.Engine.UI;

namespace HotFix_Project
{
    // Drives every sprite, icon, effect and capture operation from the script side, for the
    // host's tests. Each step appends what it saw, so a test reads one line per area.
    public static class SpriteProbe
    {
        static string F(float v) { return v.ToString(CultureInfo.InvariantCulture); }

        // SpriteManager, its table and the three SetSprite forms, Sprite, Image, Button, RawImage.
        public static string Sprites()
        {
            SpriteManager sprites = SpriteManager.instance;
            sprites.m_cfg.Init();
            sprites.Init();
            SpriteCfgItem row = sprites.m_cfg.GetCfg("icon_gold");
            Sprite gold = sprites.GetSprite("icon_gold");
            Rect r = gold.rect;
            Image icon = SceneObject.Find("Icon").GetComponent<Image>();
            sprites.SetSprite(icon, "icon_gem");
            Button start = SceneObject.Find("Start").GetComponent<Button>();
            sprites.SetSprite(start, "btn_start");
            RawImage photo = SceneObject.Find("Photo").GetComponent<RawImage>();
            sprites.SetSprite(photo, "icon_gold");
            Texture2D copy = photo.texture;
            var line = new StringBuilder();
            line.Append(row.name).Append(' ').Append(row.resId).Append(' ')
                .Append(sprites.m_cfg.GetCfg("nope") == null ? "none" : "found").Append(" | ")
                .Append(gold.name).Append(' ').Append(F(r.x)).Append(',').Append(F(r.y)).Append(',').Append(F(r.width)).Append(',').Append(F(r.height))
                .Append(' ').Append(gold.texture.width).Append('x').Append(gold.texture.height)
                .Append(' ').Append(ReferenceEquals(gold, sprites.GetSprite("icon_gold"))).Append(" | ")
                .Append(icon.sprite.name).Append(' ').Append(start.image.sprite.name).Append(' ')
                .Append(copy.width).Append('x').Append(copy.height).Append(' ').Append(copy.format);
            // A missing name clears the image, as the table's error says.
            sprites.SetSprite(icon, "nope");
            line.Append(' ').Append(icon.sprite == null ? "cleared" : "kept");
            icon.sprite = gold;
            line.Append(' ').Append(icon.sprite.name);
            // The atlas texture is the cache's, not the script's.
            string shared;
            try { Object.Destroy(gold.texture); shared = "destroyed"; }
            catch (System.InvalidOperationException) { shared = "refused"; }
            line.Append(' ').Append(shared).Append(' ').Append(gold.texture.IsAlive);
            return line.ToString();
        }

        // A run-time texture: pixels, blocks, apply, reading the active source, then destroyed.
        public static string Textures()
        {
            var texture = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            bool inside = texture.SetPixel(1, 0, new Color(1, 0, 0, 1));
            bool outside = texture.SetPixel(2, 0, Color.white);
            texture.Apply();
            Color[] block = texture.GetPixels(0, 0, 2, 1);
            string refused;
            try { texture.GetPixels(1, 1, 2, 2); refused = "no"; }
            catch (System.ArgumentException e) { refused = e.Message; }
            var screen = new Texture2D(4, 4);
            screen.ReadPixels(new Rect(0, 0, 4, 4), 0, 0);
            RawImage photo = SceneObject.Find("Photo").GetComponent<RawImage>();
            photo.texture = texture;
            bool shown = ReferenceEquals(photo.texture, texture);
            Object.Destroy(screen);
            return inside + " " + outside + " " + block[1] + " " + texture.GetPixel(0, 0) + " " + refused + " " + shown
                + " " + texture.width + "x" + texture.height + " " + texture.mipChain;
        }

        static Texture2D s_doomed;

        // Made and destroyed in one frame; the test steps the frame and then calls UseDestroyed.
        public static int MakeAndDestroy()
        {
            s_doomed = new Texture2D(8, 8, TextureFormat.RGB24, true);
            Object.Destroy(s_doomed);
            return s_doomed.GetInstanceID();
        }

        public static string UseDestroyed()
        {
            try { s_doomed.SetPixel(0, 0, Color.white); return "used"; }
            catch (System.ObjectDisposedException e) { return "disposed: " + e.Message; }
        }

        // The icon table as a data object of its own kind.
        public static string Icons()
        {
            SO.GameIconSO icons = ResMgr.Instance.GetAssetCache<SO.GameIconSO>("GUI/Icons/GameIcons.asset");
            var line = new StringBuilder();
            foreach (SO.GameIconSO.Item item in icons.items) line.Append(item.name).Append('=').Append(item.sprite.name).Append(' ');
            line.Append(icons.defaultIcon.name).Append(' ').Append(icons.Find("gold").name).Append(' ').Append(icons.Find("c").name);
            return line.ToString();
        }

        static readonly List<string> s_events = new List<string>();
        static void OnEvent(string msg) { s_events.Add(msg); }

        // Effects: a pooled play, the pool by hand, a timer's fields and callback, the sparkle's
        // trigger with a script handler, a particle system, then ClearCache.
        public static string Effects()
        {
            ParticleManager particles = ParticleManager.instance;
            SceneObject boom = particles.PlayParticle(4001, 3, true);
            ParticleTimer timer = boom.GetComponent<ParticleTimer>();
            var line = new StringBuilder();
            line.Append(boom.name).Append(' ').Append(particles.m_particleRoot.sceneObject.name).Append(' ')
                .Append(timer.id).Append(' ').Append(F(timer.LimitTime)).Append(' ').Append(F(timer.m_runTime)).Append(' ')
                .Append(timer.isAlreadyCall).Append(" | ");

            int finishedId = 0;
            timer.onFinishedCallBack = (id, finished) => { finishedId = id; particles.m_particleCache.Add(id, finished); };
            boom.SetActive(false);
            ParticleTimer pooled = particles.m_particleCache.Get(4001);
            line.Append(finishedId).Append(' ').Append(ReferenceEquals(pooled, timer)).Append(' ')
                .Append(particles.m_particleCache.Get(4001) == null).Append(' ');
            particles.m_particleCache.Add(4001, timer);
            particles.m_particleCache.Remove(timer);
            line.Append(particles.m_particleCache.Get(4001) == null).Append(" | ");

            SceneObject sparkle = particles.PlayParticle(4002, 0, false);
            EffPlayer player = sparkle.GetComponent<EffPlayer>();
            AnimationEventTrigger trigger = player.aniEventTrigger;
            ParticleSystem system = sparkle.GetComponent<ParticleSystem>();
            trigger.aniEvent += OnEvent;
            int handlers = trigger.handlerCount;
            trigger.AniMsgStr("hit");
            bool playing = system.isPlaying;
            trigger.aniEvent -= OnEvent;
            trigger.AniMsgStr("after");
            system.Stop();
            line.Append(handlers).Append(' ').Append(string.Join(",", s_events.ToArray())).Append(' ').Append(playing)
                .Append(' ').Append(trigger.handlerCount).Append(' ').Append(system.isPlaying).Append(' ');
            system.Play();
            SceneObject extra = SceneObject.Create("extra");
            AnimationEventTrigger added = extra.AddComponent<AnimationEventTrigger>();
            line.Append(added.handlerCount).Append(' ').Append(system.isPlaying).Append(" | ");

            particles.m_particleCache.Add(4001, timer);
            particles.m_particleCache.Clear();
            particles.ClearCache();
            line.Append(particles.m_particleRoot == null);
            return line.ToString();
        }

        // The capture through every camera ScreenCapture finds; the caller owns the picture.
        public static string Capture()
        {
            ScreenCapture.Init();
            Texture2D shot = ScreenCapture.StartScreenCapture();
            string line = string.Join(",", ScreenCapture.s_camNameList) + " " + ScreenCapture.s_camList.Count + " "
                + shot.width + "x" + shot.height + " " + shot.format + " " + shot.mipChain + " " + shot.GetPixel(0, 0);
            Object.Destroy(shot);
            return line;
        }
    }
}
