using System;

namespace HotFix_Project
{
    // Reads and compares versions from the script side, for the host's tests.
    public static class VersionProbe
    {
        public static string Describe()
        {
            VersionMgr versions = VersionMgr.instance;
            string order = VersionMgr.CompareVersion("1.0.0.10", "1.0.0.9") + " " + VersionMgr.CompareVersion("1.2", "1.2.5")
                + " " + VersionMgr.VersionCode("1.12.0");
            string refused;
            try
            {
                VersionMgr.CompareVersion("1.x", "1.0");
                refused = "accepted";
            }
            catch (Exception)
            {
                refused = "refused";
            }
            return versions.appVersion + " " + versions.resVersion + " " + order + " " + refused;
        }

        public static void Record(string resVersion) { VersionMgr.instance.UpdateResVersion(resVersion); }
    }
}
