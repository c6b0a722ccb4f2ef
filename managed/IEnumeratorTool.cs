using Ondrel.Engine;

// A shared one-second wait for script routines, made once and reused.
public sealed class IEnumeratorTool : ComponentInstance<IEnumeratorTool>
{
    static readonly WaitForSeconds s_waitForOneSecond = new WaitForSeconds(1.0f);

    internal IEnumeratorTool(int id) : base(id) { }

    public WaitForSeconds waitForOneSecond { get { return s_waitForOneSecond; } }
}
