using System.Runtime.CompilerServices;

// The app and resource versions as the script sees them; every member lands in the native
// VersionMgr, so the script and the framework share one instance.
public class VersionMgr
{
    static VersionMgr s_instance;
    public static VersionMgr instance { get { if (s_instance == null) s_instance = new VersionMgr(); return s_instance; } }

    public string appVersion { get { return GetAppVersion(); } set { SetAppVersion(value); } }
    public string resVersion { get { return GetResVersion(); } set { SetResVersion(value); } }
    public string cacheResVersionFile { get { return GetCacheResVersionFile(); } }

    public void Init() { NativeInit(); }
    public string ReadCacheResVersion() { return NativeReadCacheResVersion(); }
    public void UpdateResVersion(string resVersion) { NativeUpdateResVersion(resVersion); }
    public void DeleteCacheResVersion() { NativeDeleteCacheResVersion(); }

    // Missing parts count as 0; a part that is not a 32-bit number raises.
    public static int CompareVersion(string v1, string v2) { return NativeCompareVersion(v1, v2); }
    // For display only: never order versions by it.
    public static int VersionCode(string version) { return NativeVersionCode(version); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetAppVersion();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetAppVersion(string value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetResVersion();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetResVersion(string value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetCacheResVersionFile();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeInit();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern string NativeReadCacheResVersion();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeUpdateResVersion(string resVersion);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeDeleteCacheResVersion();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeCompareVersion(string v1, string v2);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeVersionCode(string version);
}
