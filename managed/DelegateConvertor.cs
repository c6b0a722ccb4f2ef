using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.ExceptionServices;

// Turns a generic callback (an Action or Func) into a callback type that an API expects, for
// the target types the host registered. The produced callback keeps the generic one and calls
// it with the same arguments; a generic callback of another signature raises
// InvalidCastException when the produced callback is called.
public static class DelegateConvertor
{
    public static TTarget Convert<TTarget>(Delegate source) where TTarget : class
    {
        if (source == null) return null;
        Type target = typeof(TTarget);
        string targetName = BindingDelegates.TypeText(target);
        string expected = ConvertorFrom(targetName);
        if (expected == null) throw new InvalidOperationException("no delegate convertor registered for " + targetName);
        var converted = new Converted(source, targetName, expected, BindingDelegates.Signature(source.GetType()));
        MethodInfo invoke = target.GetMethod("Invoke");
        ParameterInfo[] ps = invoke.GetParameters();
        bool function = invoke.ReturnType != typeof(void);
        var types = new Type[ps.Length + (function ? 1 : 0)];
        for (int i = 0; i < ps.Length; i++) types[i] = ps[i].ParameterType;
        if (function) types[ps.Length] = invoke.ReturnType;
        string name = (function ? "F" : "V") + ps.Length;
        MethodInfo shape = typeof(Converted).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic);
        if (shape == null) throw new InvalidOperationException(targetName + " has more parameters than a convertor takes");
        if (types.Length > 0) shape = shape.MakeGenericMethod(types);
        return (TTarget)(object)Delegate.CreateDelegate(target, converted, shape);
    }

    sealed class Converted
    {
        readonly Delegate m_source;
        readonly string m_target, m_expected, m_actual;

        public Converted(Delegate source, string target, string expected, string actual)
        {
            m_source = source;
            m_target = target;
            m_expected = expected;
            m_actual = actual;
        }

        object Call(params object[] args)
        {
            if (m_actual != m_expected)
            {
                throw new InvalidCastException("callback " + m_actual + " cannot be converted to " + m_target +
                                               ", which is made from " + m_expected);
            }
            try { return m_source.DynamicInvoke(args); }
            catch (TargetInvocationException e)
            {
                // The generic callback's own exception, with its stack, not the reflection wrapper.
                ExceptionDispatchInfo.Capture(e.InnerException).Throw();
                throw;
            }
        }

        void V0() { Call(); }
        void V1<A>(A a) { Call(a); }
        void V2<A, B>(A a, B b) { Call(a, b); }
        R F0<R>() { return (R)Call(); }
        R F1<A, R>(A a) { return (R)Call(a); }
        R F2<A, B, R>(A a, B b) { return (R)Call(a, b); }
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string ConvertorFrom(string target);
}
