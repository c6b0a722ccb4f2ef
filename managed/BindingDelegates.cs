using System;
using System.Collections.Generic;
using System.Reflection;
using System.Reflection.Emit;
using System.Text;

// The script's delegates as the native side sees them: a delegate type's signature text (the
// key of the native adaptor table) and the delegate types the script hands to this assembly.
static class BindingDelegates
{
    const string SCRIPT_ASSEMBLY = "HotFix_Project";

    static readonly OpCode[] s_oneByte = new OpCode[256];
    static readonly OpCode[] s_twoByte = new OpCode[256];

    static BindingDelegates()
    {
        foreach (FieldInfo field in typeof(OpCodes).GetFields(BindingFlags.Public | BindingFlags.Static))
        {
            OpCode op = (OpCode)field.GetValue(null);
            ushort value = (ushort)op.Value;
            if (op.Size == 1) s_oneByte[value] = op;
            else s_twoByte[value & 0xff] = op;
        }
    }

    // "TypeName\tSignature" of d's type.
    static string Describe(Delegate d) { return Line(d.GetType()); }

    // One "TypeName\tSignature" line per delegate type that a method of the script passes to
    // a method of this assembly, sorted.
    static string UsedByScript()
    {
        Assembly script = null;
        foreach (Assembly a in AppDomain.CurrentDomain.GetAssemblies())
        {
            if (a.GetName().Name == SCRIPT_ASSEMBLY) script = a;
        }
        if (script == null) return "";
        var found = new SortedSet<string>(StringComparer.Ordinal);
        const BindingFlags ALL = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                 BindingFlags.Static | BindingFlags.DeclaredOnly;
        foreach (Type type in script.GetTypes())
        {
            foreach (MethodInfo m in type.GetMethods(ALL)) Scan(m, found);
            foreach (ConstructorInfo c in type.GetConstructors(ALL)) Scan(c, found);
        }
        return string.Join("\n", found);
    }

    static void Scan(MethodBase method, SortedSet<string> found)
    {
        MethodBody body = method.GetMethodBody();
        if (body == null) return;
        byte[] il = body.GetILAsByteArray();
        Type[] typeArgs = method.DeclaringType.IsGenericType ? method.DeclaringType.GetGenericArguments() : null;
        Type[] methodArgs = method.IsGenericMethod ? method.GetGenericArguments() : null;
        Assembly binding = typeof(BindingDelegates).Assembly;
        for (int pos = 0; pos < il.Length; )
        {
            OpCode op = il[pos] == 0xFE && pos + 1 < il.Length ? s_twoByte[il[++pos]] : s_oneByte[il[pos]];
            pos++;
            if (op.OperandType == OperandType.InlineMethod && pos + 4 <= il.Length)
            {
                MethodBase target = null;
                try { target = method.Module.ResolveMethod(BitConverter.ToInt32(il, pos), typeArgs, methodArgs); }
                catch (Exception) { }
                if (target != null && target.DeclaringType != null && target.DeclaringType.Assembly == binding)
                {
                    foreach (ParameterInfo p in target.GetParameters())
                    {
                        if (IsDelegate(p.ParameterType)) found.Add(Line(p.ParameterType));
                    }
                }
            }
            pos += OperandSize(op, il, pos);
        }
    }

    static int OperandSize(OpCode op, byte[] il, int pos)
    {
        switch (op.OperandType)
        {
            case OperandType.InlineNone: return 0;
            case OperandType.ShortInlineBrTarget:
            case OperandType.ShortInlineI:
            case OperandType.ShortInlineVar: return 1;
            case OperandType.InlineVar: return 2;
            case OperandType.InlineI8:
            case OperandType.InlineR: return 8;
            case OperandType.InlineSwitch: return pos + 4 <= il.Length ? 4 + 4 * BitConverter.ToInt32(il, pos) : 4;
            default: return 4;
        }
    }

    static bool IsDelegate(Type t)
    {
        return typeof(Delegate).IsAssignableFrom(t) && t != typeof(Delegate) && t != typeof(MulticastDelegate) &&
               t.GetMethod("Invoke") != null;
    }

    static string Line(Type t) { return TypeText(t) + "\t" + Signature(t); }

    internal static string Signature(Type t)
    {
        MethodInfo invoke = t.GetMethod("Invoke");
        var text = new StringBuilder("(");
        ParameterInfo[] ps = invoke.GetParameters();
        for (int i = 0; i < ps.Length; i++)
        {
            if (i > 0) text.Append(", ");
            text.Append(TypeText(ps[i].ParameterType));
        }
        text.Append(')');
        if (invoke.ReturnType != typeof(void)) text.Append(" -> ").Append(TypeText(invoke.ReturnType));
        return text.ToString();
    }

    // C# keywords for primitives, simple names with generic arguments, and one name for every
    // class of the script: the script's own classes share an adaptor.
    internal static string TypeText(Type t)
    {
        if (!t.IsGenericParameter && t.Assembly.GetName().Name == SCRIPT_ASSEMBLY) return "script object";
        if (t == typeof(bool)) return "bool";
        if (t == typeof(int)) return "int";
        if (t == typeof(long)) return "long";
        if (t == typeof(float)) return "float";
        if (t == typeof(double)) return "double";
        if (t == typeof(string)) return "string";
        if (t == typeof(object)) return "object";
        string name = t.Name;
        int tick = name.IndexOf('`');
        if (tick >= 0) name = name.Substring(0, tick);
        if (!t.IsGenericType) return name;
        var text = new StringBuilder(name).Append('<');
        Type[] args = t.GetGenericArguments();
        for (int i = 0; i < args.Length; i++)
        {
            if (i > 0) text.Append(", ");
            text.Append(TypeText(args[i]));
        }
        return text.Append('>').ToString();
    }
}
