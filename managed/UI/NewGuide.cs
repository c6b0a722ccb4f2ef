using System.Runtime.CompilerServices;
using Ondrel.Engine;

// The first-time guide overlay; dismissing it stores "isFirstTime" = 1.
public sealed class NewGuide : Component
{
    internal NewGuide(int id) : base(id) { }

    public static NewGuide Of(SceneObject obj) { int kind; return (NewGuide)NativeObjects.Wrap(OfNative(IdOf(obj), out kind), kind); }

    public int isFirstTime { get { return GetIsFirstTime(m_id); } }
    public void OnGuidClick() { OnGuidClickNative(m_id); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int OfNative(int sceneObjectId, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void OnGuidClickNative(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetIsFirstTime(int id);
}
