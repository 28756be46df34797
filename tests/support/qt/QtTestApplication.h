#pragma once

#include <QString>

namespace quorvik::test {

// Where a test keeps what it wants a person to look at (screenshots); created on first use.
QString ArtifactPath(const QString& fileName);

} // namespace quorvik::test
