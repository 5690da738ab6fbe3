#pragma once

#include <QString>

// Where the steg file for carrier goes by default: beside it, named stem + "_steg" +
// the carrier's extension as written. Image carriers in a lossy or palette format
// (JPEG, GIF) are proposed as PNG, since those formats cannot keep the hidden bits.
QString proposed_output(const QString& carrier, const QString& method);
