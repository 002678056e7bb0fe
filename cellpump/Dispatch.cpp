// The late-bound face of the server object: every member by its published
// name and dispatch identifier.
#include "cellpump/Application.h"

#include "cellpump/Errors.h"
#include "platform/automation/Dispatch.h"

#include <functional>

namespace cellpump {
namespace {

using automation::Arguments;
using V = DispatchValue;
using Member = automation::Member<Application>;

// ToInt32 and ToInt16 narrow automation values to the widths that the members take.
int Int32(const V& value) { return automation::ToInt32(value); }
short Int16(const V& value) { return automation::ToInt16(value); }
// Handles are converted as unsigned 32-bit values.
ViSession Handle(const V& value) { return static_cast<ViSession>(automation::ToUInt32(value)); }

template <class Field>
Member Property(const char* name, int dispid, Field Application::*field) {
    Member member{name, dispid, 1, nullptr, nullptr, nullptr};
    member.get = [field](Application& app) -> V {
        const auto& value = app.*field;
        // Strings are returned as text and doubles as doubles; every other field is widened to a
        // 64-bit integer.
        if constexpr (std::is_same_v<Field, std::string>) return V::Text(value);
        else if constexpr (std::is_same_v<Field, double>) return V::Double(value);
        else return V::Integer(static_cast<std::int64_t>(value));
    };
    member.put = [field](Application& app, const V& value) {
        if constexpr (std::is_same_v<Field, std::string>) app.*field = value.ToText();
        else if constexpr (std::is_same_v<Field, double>) app.*field = value.ToDouble();
        else if constexpr (std::is_same_v<Field, short>) app.*field = Int16(value);
        else if constexpr (std::is_same_v<Field, ViInt32>) app.*field = Int32(value);
        else app.*field = Handle(value);
    };
    return member;
}

Member Method(const char* name, int dispid, std::size_t arity, std::function<V(Application&, const Arguments&)> call) {
    // Arguments are positional; arity gives how many each member takes.
    return automation::Method<Application>(name, dispid, arity, std::move(call));
}

const automation::Dispatcher<Application>& Members() {
    // The table is built once, on the first call, as a function-local static, whose initialisation
    // C++ makes thread-safe; all Application objects share it.
    static const automation::Dispatcher<Application> members([] {
        // The identifiers must stay exactly as listed, because callers that bind by identifier
        // pass these numbers.
        std::vector<Member> m = {
            Property("wkSesn", 0x40030000, &Application::wkSesn),
            Property("m_DevCount", 0x40030002, &Application::m_DevCount),
            Property("fList", 0x40030003, &Application::fList),
            Property("dfltRM", 0x40030004, &Application::dfltRM),
            Property("m_IDNbuff", 0x40030005, &Application::m_IDNbuff),
            Property("m_IDNAddr", 0x40030006, &Application::m_IDNAddr),
            Property("m_IDNSesn", 0x40030007, &Application::m_IDNSesn),
            Property("sesn", 0x40030008, &Application::sesn),
            Property("retcount", 0x40030009, &Application::retcount),
            Property("USBRM", 0x4003000a, &Application::USBRM),
            Property("GPIBRM", 0x4003000b, &Application::GPIBRM),
            Property("TCPIPRM", 0x4003000c, &Application::TCPIPRM),
        };
        // SetApp has only a setter and no getter, so it is invoked as a property write with put
        // set, not as a method call.
        Member setApp{"SetApp", 0x68030000, 1, nullptr, nullptr, nullptr};
        setApp.put = [](Application& app, const V& value) {
            app.SetApp(value.ToObject<sheet::Application>("the spreadsheet application"));
        };
        m.push_back(setApp);
        // Calls without a result return this empty value; the lambdas that use it capture it by
        // copy through [=].
        const V empty;
        auto add = [&](const char* name, int dispid, std::size_t arity,
                       std::function<V(Application&, const Arguments&)> call) {
            m.push_back(Method(name, dispid, arity, std::move(call)));
        };
        // Each method converts its positional arguments to the member's parameter types and
        // forwards them.
        add("StartTimer", 0x60030003, 1, [=](Application& a, const Arguments& x) { a.StartTimer(Int32(x[0])); return empty; });
        add("PauseTimer", 0x60030004, 0, [=](Application& a, const Arguments&) { a.PauseTimer(); return empty; });
        add("Stop_Pause", 0x60030005, 0, [=](Application& a, const Arguments&) { a.Stop_Pause(); return empty; });
        add("StopTimer", 0x60030006, 0, [=](Application& a, const Arguments&) { a.StopTimer(); return empty; });
        add("ShowHelp", 0x60030007, 1, [=](Application& a, const Arguments& x) { a.ShowHelp(x[0].ToText()); return empty; });
        add("SetWorkbooksName", 0x60030008, 1,
            [=](Application& a, const Arguments& x) { a.SetWorkbooksName(x[0].ToText()); return empty; });
        add("SetSheet", 0x60030009, 1, [=](Application& a, const Arguments& x) { a.SetSheet(x[0]); return empty; });
        // Methods that return a result wrap it as text or integer and capture nothing.
        add("GetLanguageCount", 0x6003000a, 0, [](Application& a, const Arguments&) { return V::Integer(a.GetLanguageCount()); });
        add("GetLanguage", 0x6003000b, 1, [](Application& a, const Arguments& x) { return V::Text(a.GetLanguage(Int32(x[0]))); });
        add("SetLanguage", 0x6003000c, 1, [=](Application& a, const Arguments& x) { a.SetLanguage(Int32(x[0])); return empty; });
        add("GetIdText", 0x6003000d, 1, [](Application& a, const Arguments& x) { return V::Text(a.GetIdText(x[0].ToText())); });
        add("SetNumberOfReading", 0x6003000e, 1,
            [=](Application& a, const Arguments& x) { a.SetNumberOfReading(Int32(x[0])); return empty; });
        add("GetExlVersion", 0x6003000f, 0, [](Application& a, const Arguments&) { return V::Integer(a.GetExlVersion()); });
        // The first argument becomes the short chart mode and the second the in-sheet flag;
        // AddChart adds wkSesn itself.
        add("AddChart", 0x60030011, 2,
            [=](Application& a, const Arguments& x) { a.AddChart(Int16(x[0]), x[1].ToBoolean()); return empty; });
        add("SetAtTime", 0x60030012, 1, [=](Application& a, const Arguments& x) { a.SetAtTime(x[0].ToText()); return empty; });
        add("SetBegin", 0x60030013, 1, [=](Application& a, const Arguments& x) { a.SetBegin(Int32(x[0])); return empty; });
        add("SetTerimnatingUpon", 0x60030014, 1,
            [=](Application& a, const Arguments& x) { a.SetTerimnatingUpon(Int32(x[0])); return empty; });
        add("SetStopTime", 0x60030015, 3, [=](Application& a, const Arguments& x) {
            a.SetStopTime(x[0].ToText(), x[1].ToText(), x[2].ToText());
            return empty;
        });
        add("SaveSetting", 0x60030016, 0, [=](Application& a, const Arguments&) { a.SaveSetting(); return empty; });
        add("LoadSetting", 0x60030017, 2,
            [](Application& a, const Arguments& x) { return V::Text(a.LoadSetting(x[0].ToText(), x[1].ToText())); });
        add("SaveSetting1", 0x60030018, 2,
            [=](Application& a, const Arguments& x) { a.SaveSetting1(x[0].ToText(), x[1].ToText()); return empty; });
        add("GetINI", 0x60030019, 0, [](Application& a, const Arguments&) { return V::Text(a.GetINI()); });
        add("FindDevice", 0x6003001a, 0, [=](Application& a, const Arguments&) { a.FindDevice(); return empty; });
        add("FindRsrc", 0x6003001b, 2,
            [=](Application& a, const Arguments& x) { a.FindRsrc(x[0].ToText(), x[1].ToText()); return empty; });
        // The manager argument goes through Handle, the same unsigned 32-bit conversion that the
        // handle properties use.
        add("GetDevSesn", 0x6003001c, 3, [=](Application& a, const Arguments& x) {
            a.GetDevSesn(Int32(x[0]), Handle(x[1]), x[2].ToText());
            return empty;
        });
        add("GetIDN", 0x6003001d, 1, [=](Application& a, const Arguments& x) { a.GetIDN(Int16(x[0])); return empty; });
        add("RMClose", 0x6003001e, 0, [=](Application& a, const Arguments&) { a.RMClose(); return empty; });
        // The finished list is handed to the Dispatcher constructor, which serves lookups by name
        // and by identifier.
        return m;
    }());
    return members;
}

} // namespace

// An unknown name gives -1, as the declaration states.
int Application::DispatchId(const std::string& name) { return Members().DispatchId(name); }

// Lookup by name; an unknown name raises an automation error.
DispatchValue Application::Invoke(const std::string& name, const Arguments& arguments, bool put) {
    return Members().Invoke(*this, name, arguments, put);
}

// Lookup by identifier, with the same put rule as lookup by name.
DispatchValue Application::Invoke(int dispid, const Arguments& arguments, bool put) {
    return Members().Invoke(*this, dispid, arguments, put);
}

} // namespace cellpump
