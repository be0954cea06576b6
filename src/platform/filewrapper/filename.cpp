#include "platform/filewrapper/filename.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

bool refuse(QString *reason, QString text)
{
    if (reason)
        *reason = std::move(text);
    return false;
}

} // namespace

bool isValidFileName(QStringView name, QString *reason)
{
    if (name.isEmpty())
        return refuse(reason, u"the name is empty"_s);
    if (name == u"." || name == u"..")
        return refuse(reason, u"\"%1\" is not a file name"_s.arg(name));
    if (name.contains(u'/'))
        return refuse(reason, u"\"%1\" contains \"/\""_s.arg(name));
    if (name.contains(QChar(u'\0')))
        return refuse(reason, u"the name contains a NUL character"_s);
    if (!name.isValidUtf16())
        return refuse(reason, u"the name is not valid Unicode"_s);
    if (name.toUtf8().size() > MaxFileNameBytes)
        return refuse(reason, u"the name is longer than %1 bytes"_s.arg(MaxFileNameBytes));
    return true;
}

} // namespace vellora
