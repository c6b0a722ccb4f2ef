using System.Collections.Generic;

public static class DictionaryExtension
{
    // The value stored under key, or the value type's empty value when key is absent.
    public static TValue TryGet<TKey, TValue>(this Dictionary<TKey, TValue> dict, TKey key)
    {
        TValue value;
        return dict != null && key != null && dict.TryGetValue(key, out value) ? value : default(TValue);
    }
}
