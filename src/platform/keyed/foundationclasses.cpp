/*
 * Maps the platform's foundation class names to the value type and mutability they stand for, in
 * both directions, from one static table. A lookup by name matches only the first element of each
 * chain, so a superclass name such as NSObject finds nothing. A lookup by type returns the first
 * row with that type and mutability, and refuses immutable strings and data because the archiver
 * writes those as plain property-list values, not object dictionaries.
 */
#include "platform/keyed/foundationclasses.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace vellora::keyed {

namespace {

// Built once on the first call and kept for the rest of the program, so the pointers both lookups
// return stay valid.
const QList<FoundationClass> &foundationClasses()
{
    using T = Value::Type;
    constexpr auto I = Mutability::Immutable;
    constexpr auto M = Mutability::Mutable;
    // The chains as the platform writes them into "$classes".
    static const QList<FoundationClass> classes{
        {{u"NSString"_s, u"NSObject"_s}, T::String, I},
        {{u"NSMutableString"_s, u"NSString"_s, u"NSObject"_s}, T::String, M},
        {{u"NSDate"_s, u"NSObject"_s}, T::Date, I},
        {{u"NSData"_s, u"NSObject"_s}, T::Data, I},
        {{u"NSMutableData"_s, u"NSData"_s, u"NSObject"_s}, T::Data, M},
        {{u"NSArray"_s, u"NSObject"_s}, T::Array, I},
        {{u"NSMutableArray"_s, u"NSArray"_s, u"NSObject"_s}, T::Array, M},
        {{u"NSDictionary"_s, u"NSObject"_s}, T::Dictionary, I},
        {{u"NSMutableDictionary"_s, u"NSDictionary"_s, u"NSObject"_s}, T::Dictionary, M},
        {{u"NSSet"_s, u"NSObject"_s}, T::Set, I},
        {{u"NSMutableSet"_s, u"NSSet"_s, u"NSObject"_s}, T::Set, M},
        {{u"NSIndexSet"_s, u"NSObject"_s}, T::IndexSet, I},
        {{u"NSMutableIndexSet"_s, u"NSIndexSet"_s, u"NSObject"_s}, T::IndexSet, M},
        {{u"NSNull"_s, u"NSObject"_s}, T::Null, I},
    };
    return classes;
}

} // namespace

const FoundationClass *foundationClass(QStringView className)
{
    // Linear scan over the fourteen rows; a name matches only as the most derived class of a
    // chain.
    for (const FoundationClass &candidate : foundationClasses()) {
        if (candidate.chain.constFirst() == className)
            return &candidate;
    }
    return nullptr;
}

const FoundationClass *foundationClass(Value::Type type, Mutability mutability)
{
    // Example: (String, Immutable) gives nullptr although NSString is in the table, while (String,
    // Mutable) gives the NSMutableString row; types with no row, such as Number, fall through the
    // loop to nullptr.
    const bool plain =
        (type == Value::Type::String || type == Value::Type::Data) && mutability == Mutability::Immutable;
    if (plain)
        return nullptr;
    for (const FoundationClass &candidate : foundationClasses()) {
        if (candidate.type == type && candidate.mutability == mutability)
            return &candidate;
    }
    return nullptr;
}

} // namespace vellora::keyed
