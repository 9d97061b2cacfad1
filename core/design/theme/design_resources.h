#pragma once

#include <QString>

namespace movra {

// Registers the bundled fonts (OpenSans, the icon font's glyph source) once per process.
// Safe to call often; every element that draws text or icons calls it.
void ensureDesignResources();

// The family names under which the bundled fonts were registered.
QString openSansFamily();
QString iconGlyphFamily();

// The resource path of an asset of the core package ("assets/images/x.svg" -> ":/core/assets/images/x.svg").
QString coreAssetResource(const QString& assetPath);

} // namespace movra
