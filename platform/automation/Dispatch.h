#pragma once
// Late-bound calls by published name or dispatch identifier. An object lists
// its members once (a property with get and put, a put-only property, or a
// method with its argument count); Invoke finds the member and checks the
// call as the automation runtime does: an unknown member is "Member not
// found", a wrong argument count "Invalid number of parameters".
#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace automation {

using Arguments = std::vector<Variant>;

template <class Target>
struct Member {
    const char* name;
    int dispid;
    std::size_t arity;  // arguments of a method; 1 for a property's put
    std::function<Variant(Target&)> get;
    std::function<void(Target&, const Variant&)> put;
    std::function<Variant(Target&, const Arguments&)> call;
};

template <class Target>
Member<Target> Property(const char* name, int dispid, std::function<Variant(Target&)> get,
                        std::function<void(Target&, const Variant&)> put) {
    return Member<Target>{name, dispid, 1, std::move(get), std::move(put), nullptr};
}
template <class Target>
Member<Target> Method(const char* name, int dispid, std::size_t arity,
                      std::function<Variant(Target&, const Arguments&)> call) {
    return Member<Target>{name, dispid, arity, nullptr, nullptr, std::move(call)};
}

// Names compare without regard to case.
bool SameMemberName(const std::string& a, const char* b);
[[noreturn]] void UnknownMember(const std::string& what);
[[noreturn]] void BadParameterCount();

// Whole-number arguments in the width a member takes; beyond it "Overflow".
int ToInt32(const Variant& value);
short ToInt16(const Variant& value);
std::uint32_t ToUInt32(const Variant& value);

template <class Target>
class Dispatcher {
public:
    explicit Dispatcher(std::vector<Member<Target>> members) : members_(std::move(members)) {}

    // -1 when unknown.
    int DispatchId(const std::string& name) const {
        for (const auto& member : members_)
            if (SameMemberName(name, member.name)) return member.dispid;
        return -1;
    }
    Variant Invoke(Target& target, const std::string& name, const Arguments& arguments, bool put) const {
        for (const auto& member : members_)
            if (SameMemberName(name, member.name)) return Call(target, member, arguments, put);
        UnknownMember(name);
    }
    Variant Invoke(Target& target, int dispid, const Arguments& arguments, bool put) const {
        for (const auto& member : members_)
            if (member.dispid == dispid) return Call(target, member, arguments, put);
        UnknownMember("dispatch identifier " + std::to_string(dispid));
    }
    const std::vector<Member<Target>>& members() const { return members_; }

private:
    static Variant Call(Target& target, const Member<Target>& member, const Arguments& arguments, bool put) {
        if (put) {
            if (!member.put || arguments.size() != 1) UnknownMember(std::string(member.name) + " cannot be assigned");
            member.put(target, arguments[0]);
            return Variant();
        }
        if (member.get) {
            if (!arguments.empty()) BadParameterCount();
            return member.get(target);
        }
        if (!member.call) UnknownMember(std::string(member.name) + " can only be assigned");
        if (arguments.size() != member.arity) BadParameterCount();
        return member.call(target, arguments);
    }

    std::vector<Member<Target>> members_;
};

}  // namespace automation
