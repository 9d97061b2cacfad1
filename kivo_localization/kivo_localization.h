#pragma once

#include "kivo_localization/ota_translation_client.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace movra {

// Set-up of the over-the-air translation client. Holds no state: the client is passed in
// by whoever owns it (start-up owns it for the whole run).
class KivoLocalization
{
public:
    KivoLocalization() = delete;

    // The application version the service is told, whatever the real one.
    static QString applicationVersion();

    // Configures the client once at start-up: access token and distribution id, published
    // releases only, version "1.0.0", metadata "ota_enabled" = ["true"]. Makes no request.
    // Returns false, and leaves the client unconfigured, when the settings are not well-formed.
    static bool init(OtaTranslationClient& client, const OtaTranslationSettings& settings);

    // Asks the client for the current release in a later turn of the event loop (never inside
    // this call). Completes with true on success, or calls onError with the error and completes
    // with false; it never throws. The client must outlive the returned task; callers usually
    // do not wait for it.
    static QCoro::Task<bool> updateTranslations(OtaTranslationClient& client,
                                                std::function<void(const QString& error)> onError);
};

} // namespace movra
