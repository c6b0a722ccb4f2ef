using System.Runtime.CompilerServices;
using Ondrel.Engine;

// A UI element the user drags onto a drop target; a drop calls the script's
// EventHandler.OnEndDrag(element, target, originalParent).
public sealed class Drag : Component
{
    internal Drag(int id) : base(id) { }

    // The Drag of obj; null when it has none.
    public static Drag Of(SceneObject obj) { return (Drag)UiWidgets.Of(obj, "Drag"); }

    // The transform the element is lifted into while dragged.
    public void OnInit(Transform top) { OnInitNative(m_id, IdOf(top)); }
    public void SetIsRaycast(bool flag) { SetIsRaycastNative(m_id, flag); }
    // trans goes under parent, at parent's world position.
    public static void SetPosandParent(Transform trans, Transform parent) { SetPosandParentNative(IdOf(trans), IdOf(parent)); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void OnInitNative(int id, int transformId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetIsRaycastNative(int id, bool flag);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetPosandParentNative(int transId, int parentId);
}

// The prize wheel: a highlight steps round the reward slots and a draw stops it on a random one.
public sealed class RotaryTablePanel : Component
{
    internal RotaryTablePanel(int id) : base(id) { }

    public static RotaryTablePanel Of(SceneObject obj) { return (RotaryTablePanel)UiWidgets.Of(obj, "RotaryTablePanel"); }

    public void OnClickDrawFun() { OnClickDrawFunNative(m_id); }
    public void SetHaloPos(int index) { SetHaloPosNative(m_id, index); }
    public int haloIndex { get { int halo, reward; bool playing, ended; StateNative(m_id, out halo, out reward, out playing, out ended); return halo; } }
    public int rewardIndex { get { int halo, reward; bool playing, ended; StateNative(m_id, out halo, out reward, out playing, out ended); return reward; } }
    public bool isOnClickPlaying { get { int halo, reward; bool playing, ended; StateNative(m_id, out halo, out reward, out playing, out ended); return playing; } }
    public bool drawEnd { get { int halo, reward; bool playing, ended; StateNative(m_id, out halo, out reward, out playing, out ended); return ended; } }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void OnClickDrawFunNative(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetHaloPosNative(int id, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void StateNative(int id, out int haloIndex, out int rewardIndex, out bool playing, out bool ended);
}

// Pans its scene object horizontally within ±5.5.
public sealed class CameraCol : Component
{
    internal CameraCol(int id) : base(id) { }

    public static CameraCol Instance { get { int kind; return (CameraCol)NativeObjects.Wrap(InstanceNative(out kind), kind); } }

    public float wealth { get { return GetWealth(m_id); } set { SetWealth(m_id, value); } }
    public void SetCameraPos(float x) { SetCameraPosNative(m_id, x); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int InstanceNative(out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetWealth(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetWealth(int id, float value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetCameraPosNative(int id, float x);
}

// Switches all UI input off and on (nothing happens before an InputUtils exists).
public static class InputUtils
{
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DisablePlayerInput();
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EnablePlayerInput();
}

static class UiWidgets
{
    internal static Object Of(SceneObject obj, string type)
    {
        int kind;
        return NativeObjects.Wrap(OfNative(Object.IdOf(obj), type, out kind), kind);
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int OfNative(int sceneObjectId, string type, out int kind);
}
