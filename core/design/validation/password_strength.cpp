#include "core/design/validation/password_strength.h"

#include <zxcvbn.h>

#include <cmath>

namespace movra {

int ZxcvbnPasswordStrengthEstimator::scoreForEntropyBits(double bits)
{
    if (!std::isfinite(bits) || bits < 0) {
        return 0;
    }
    // log10 of the guesses; the +5 of zxcvbn's thresholds does not change the buckets.
    const double log10Guesses = bits * std::log10(2.0);
    if (log10Guesses < 3) {
        return 0;
    }
    if (log10Guesses < 6) {
        return 1;
    }
    if (log10Guesses < 8) {
        return 2;
    }
    if (log10Guesses < 10) {
        return 3;
    }
    return 4;
}

std::optional<int> ZxcvbnPasswordStrengthEstimator::score(const QString& password) const
{
    const QByteArray utf8 = password.toUtf8();
    // The estimator reads a C string: a password with an embedded NUL would be cut short and
    // rated on its prefix only.
    if (utf8.contains('\0')) {
        return std::nullopt;
    }
    const double bits = ZxcvbnMatch(utf8.constData(), nullptr, nullptr);
    return scoreForEntropyBits(bits);
}

std::shared_ptr<const PasswordStrengthEstimator> defaultPasswordStrengthEstimator()
{
    static const auto estimator = std::make_shared<const ZxcvbnPasswordStrengthEstimator>();
    return estimator;
}

} // namespace movra
