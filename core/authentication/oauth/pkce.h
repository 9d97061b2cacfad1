#pragma once

#include <QString>

namespace movra::auth::pkce {

// The 66 characters a code verifier may consist of (RFC 7636, section 4.1).
inline constexpr char kVerifierAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
inline constexpr int kVerifierLength = 128;

// 128 characters drawn uniformly from the alphabet with the operating
// system's cryptographically secure generator.
QString generateCodeVerifier();

// base64url(SHA-256(ASCII(verifier))) without padding: the S256 method.
QString codeChallengeS256(const QString& verifier);

} // namespace movra::auth::pkce
