/*
 * Gives each reason for refusing a picture its own failure type, with a fixed numeric code, a
 * plain English text and catalogue keys for message and title. The image checks create them, and
 * the cropper cubit also uses the dimension failure for a crop that came out too small.
 */
#pragma once

#include "tulm_api/failures/failure.h"

#include <QString>

namespace movra {

// The refusals of the image checks; their texts are catalogue entries shown in the error box.
class UnsupportedFileFormatFailure : public Failure
{
public:
    static constexpr qint64 kCode = 9997;
    UnsupportedFileFormatFailure()
        : Failure(kCode, QStringLiteral("Picture format not supported"), nullptr, std::nullopt,
                  QStringLiteral("error_edit_image_dialog_user_hint_unsupported_file"),
                  QStringLiteral("error_edit_image_dialog_user_hint_unsupported_file_title"))
    {
    }
};

// Avatar and logo share the code and the title and differ in the message key alone, so code that
// has to tell them apart cannot go by kCode.
class PictureDimensionToSmall : public Failure
{
public:
    static constexpr qint64 kCode = 9998;
    static QString avatarErrorCode() { return QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small"); }
    static QString logoErrorCode() { return QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small_logo"); }

    // The default names the avatar's minimum; a logo refusal has to pass logoErrorCode().
    explicit PictureDimensionToSmall(QString errorCode = avatarErrorCode())
        : Failure(kCode, QStringLiteral("Picture sizes dont match"), nullptr, std::nullopt, std::move(errorCode),
                  QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small_title"))
    {
    }
};

// Stands for two limits: too many bytes, and too many pixels, as with a 10000 x 6000 picture of 60
// million pixels whose file may be small.
class FileSizeToLargeFailure : public Failure
{
public:
    static constexpr qint64 kCode = 9999;
    FileSizeToLargeFailure()
        : Failure(kCode, QStringLiteral("File Size to Large"), nullptr, std::nullopt,
                  QStringLiteral("error_edit_image_dialog_user_hint_file_to_large"),
                  QStringLiteral("error_edit_image_dialog_user_hint_file_to_large_title"))
    {
    }
};

} // namespace movra
