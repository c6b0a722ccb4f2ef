using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Ondrel.Engine;

// The axis of a loop scroll list.
public enum LoopScrollViewType { Horizontal = 0, Vertical = 1 }

// Fills a loop list's item for one of the script's data items; called every time an item is
// taken for a data item, pooled items included.
public interface ISetLoopDataItem
{
    void SetData(SceneObject item, object data);
}

// A sample data record.
public class LoopDataItem
{
    public int id;
    public string sprite;
    public string name;

    public LoopDataItem(int id) { this.id = id; }
    public LoopDataItem(int id, string sprite, string name) { this.id = id; this.sprite = sprite; this.name = name; }
}

// A loop scroll list: shows any number of data items with only the item objects the view
// needs. Its scene object is a scroll rect with "Viewport/Content" (grid layout group and
// content size fitter on the content).
public sealed class Views : Component
{
    internal Views(int id) : base(id) { }

    // Adds a list to obj, filled by filler. Fails when obj is not set up as a list (the error
    // names what is missing) or already has one.
    public static Views Create(SceneObject obj, ISetLoopDataItem filler)
    {
        if (obj == null) throw new ArgumentNullException("obj");
        if (filler == null) throw new ArgumentNullException("filler");
        int kind;
        var script = new LoopListScript { filler = filler };
        return (Views)NativeObjects.Wrap(NativeCreate(obj.GetInstanceID(), script, out kind), kind);
    }

    // (Re)starts the list with datas; childItem, when given, is the template of new items.
    public void InitData(object[] datas, SceneObject childItem = null) { NativeInitData(m_id, datas, IdOf(childItem)); }
    public void InitData(List<object> datas, SceneObject childItem = null) { InitData(datas == null ? null : datas.ToArray(), childItem); }
    // Appends data; the tail shows it from the next frame on.
    public void AddData(object[] datas) { NativeAddData(m_id, datas); }
    public void AddData(List<object> datas) { AddData(datas == null ? null : datas.ToArray()); }

    // Raised on every frame the tail asks for more data and none is left.
    public Action onMoveDataEnd
    {
        get { return Script().onMoveDataEnd; }
        set { Script().onMoveDataEnd = value; NativeSetMoveDataEnd(m_id, value != null); }
    }

    public LoopScrollViewType scrollViewType
    {
        get { return (LoopScrollViewType)GetScrollViewType(m_id); }
        set { SetScrollViewType(m_id, (int)value); }
    }

    // The items shown now.
    public int activeItemCount { get { return NativeActiveItemCount(m_id); } }

    LoopListScript Script() { return (LoopListScript)NativeScript(m_id); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeCreate(int sceneObjectId, object script, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern object NativeScript(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeInitData(int id, object[] datas, int childItemId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeAddData(int id, object[] datas);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeSetMoveDataEnd(int id, bool listen);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetScrollViewType(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetScrollViewType(int id, int type);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeActiveItemCount(int id);
}

// A list's script side, held by its native filler: the native list calls these back.
sealed class LoopListScript
{
    internal ISetLoopDataItem filler;
    internal Action onMoveDataEnd;

    internal void SetData(int itemId, int kind, object data) { filler.SetData((SceneObject)NativeObjects.Wrap(itemId, kind), data); }
    internal void MoveDataEnd() { Action callback = onMoveDataEnd; if (callback != null) callback(); }
}
