#include "package/sealsalt.h"

using namespace Qt::StringLiterals;

QString sealSalt()
{
    // Joined at run time from two parts, so that the salt does not stand in the binary whole.
    static constexpr QLatin1StringView first{"Vk7#qLm2Rw9xZp"};
    static constexpr QLatin1StringView second{"c4Ht8sNf1Bd6Yg3Je5Ua0Xo2Ki7Lr"};
    static_assert(first.size() == 14 && second.size() == 29);
    return first + second;
}
