/*
 * Wraps the SANE option calls. settable finds an option by name and returns its index and
 * descriptor, and every other function reads or writes through that pair. Numbers cross as
 * doubles, converted to and from integer or fixed-point words according to the descriptor's type.
 * Strings travel in buffers sized by the descriptor, and choices and ranges come from its
 * constraint.
 */
#include "platform/scanner/saneoption.h"

#include <cstring>
#include <vector>

namespace saneoption {

namespace {

double fromWord(const SANE_Option_Descriptor &descriptor, SANE_Word word)
{
    // SANE_UNFIX turns a fixed-point word into its real value, so a fixed 1.5 reads as 1.5; an
    // integer word is taken as it is.
    return descriptor.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

SANE_Word toWord(const SANE_Option_Descriptor &descriptor, double value)
{
    // For integer options the value is rounded, so 299.6 becomes 300.
    return descriptor.type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(qRound(value));
}

bool isNumber(const SANE_Option_Descriptor &descriptor)
{
    return descriptor.type == SANE_TYPE_INT || descriptor.type == SANE_TYPE_FIXED;
}

} // namespace

std::optional<Found> settable(SANE_Handle handle, const char *name)
{
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the search runs from 1 to count −
    // 1.
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    for (SANE_Int index = 1; index < count; ++index) {
        const SANE_Option_Descriptor *descriptor = sane_get_option_descriptor(handle, index);
        if (descriptor && descriptor->name && std::strcmp(descriptor->name, name) == 0) {
            // A name that is found but inactive or read-only ends the search with nothing, exactly
            // as if it were absent.
            if (!SANE_OPTION_IS_ACTIVE(descriptor->cap) || !SANE_OPTION_IS_SETTABLE(descriptor->cap))
                return std::nullopt;
            return Found{index, descriptor};
        }
    }
    return std::nullopt;
}

std::optional<double> number(SANE_Handle handle, const Found &option)
{
    // The size is in bytes, and an option smaller than one word has no value to read.
    if (!isNumber(*option.descriptor) || option.descriptor->size < SANE_Int(sizeof(SANE_Word)))
        return std::nullopt;
    // An array option answers with all its words; the first is the value.
    std::vector<SANE_Word> words(size_t(option.descriptor->size) / sizeof(SANE_Word));
    if (sane_control_option(handle, option.index, SANE_ACTION_GET_VALUE, words.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return std::nullopt;
    return fromWord(*option.descriptor, words.front());
}

QString text(SANE_Handle handle, const Found &option)
{
    if (option.descriptor->type != SANE_TYPE_STRING || option.descriptor->size <= 0)
        return {};
    // One byte beyond the option's size keeps the text terminated even if the device fills the
    // whole buffer.
    std::vector<char> value(size_t(option.descriptor->size) + 1, '\0');
    if (sane_control_option(handle, option.index, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return {};
    return QString::fromUtf8(value.data());
}

QStringList textChoices(const Found &option)
{
    QStringList choices;
    if (option.descriptor->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        for (const SANE_String_Const *entry = option.descriptor->constraint.string_list; *entry; ++entry)
            choices.append(QString::fromUtf8(*entry));
    }
    return choices;
}

QList<double> numberChoices(const Found &option)
{
    QList<double> choices;
    if (option.descriptor->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word *list = option.descriptor->constraint.word_list;
        // The first word of the list holds how many values follow, so the values start at index 1.
        for (SANE_Word i = 1; i <= list[0]; ++i)
            choices.append(fromWord(*option.descriptor, list[i]));
    }
    return choices;
}

std::optional<std::pair<double, double>> range(const Found &option)
{
    if (option.descriptor->constraint_type != SANE_CONSTRAINT_RANGE)
        return std::nullopt;
    const SANE_Range &limits = *option.descriptor->constraint.range;
    return std::pair{fromWord(*option.descriptor, limits.min), fromWord(*option.descriptor, limits.max)};
}

SANE_Status setNumber(SANE_Handle handle, const Found &option, double value)
{
    if (!isNumber(*option.descriptor))
        return SANE_STATUS_INVAL;
    // Every word of an array option gets the same value, and an option whose size covers less than
    // one word still gets one word.
    std::vector<SANE_Word> words(std::max<size_t>(1, size_t(option.descriptor->size) / sizeof(SANE_Word)),
                                 toWord(*option.descriptor, value));
    return sane_control_option(handle, option.index, SANE_ACTION_SET_VALUE, words.data(), nullptr);
}

SANE_Status setText(SANE_Handle handle, const Found &option, const QString &value)
{
    if (option.descriptor->type != SANE_TYPE_STRING)
        return SANE_STATUS_INVAL;
    QByteArray bytes = value.toUtf8();
    // The text plus its terminating zero must fit the option's size. "Flatbed" needs 8 bytes, so a
    // size of 7 is refused.
    if (bytes.size() >= option.descriptor->size)
        return SANE_STATUS_INVAL;
    // Zero padding fills the buffer to the full size the device reads.
    bytes.resize(option.descriptor->size, '\0');
    return sane_control_option(handle, option.index, SANE_ACTION_SET_VALUE, bytes.data(), nullptr);
}

} // namespace saneoption
