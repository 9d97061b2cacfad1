#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace movra {

// Rates a password from 0 (weakest) to 4 (strongest); none when it cannot rate it.
class PasswordStrengthEstimator
{
public:
    virtual ~PasswordStrengthEstimator() = default;
    virtual std::optional<int> score(const QString& password) const = 0;
};

// The zxcvbn estimate: the guesses an attacker needs, bucketed as zxcvbn does
// (< 10^3 -> 0, < 10^6 -> 1, < 10^8 -> 2, < 10^10 -> 3, else 4).
class ZxcvbnPasswordStrengthEstimator final : public PasswordStrengthEstimator
{
public:
    std::optional<int> score(const QString& password) const override;
    // The bucket of an entropy in bits; exposed for the tables of the tests.
    static int scoreForEntropyBits(double bits);
};

std::shared_ptr<const PasswordStrengthEstimator> defaultPasswordStrengthEstimator();

} // namespace movra
