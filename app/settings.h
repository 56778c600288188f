#pragma once

#include <QString>

// The program's fixed texts and addresses, in one place.
namespace settings {

inline const QString productName = QStringLiteral("Huevix 98");
// The number comes from the project's version in CMakeLists.txt.
inline const QString versionNumber = QStringLiteral(HUEVIX_VERSION);
inline const QString versionText = QStringLiteral("Version ") + versionNumber;
inline const QString authorName = QStringLiteral("Dorvis");
inline const QString authorCredit = QStringLiteral("Developed by Dorvis");
inline const QString programDescription =
    QStringLiteral("Developed in C++ with Qt 6 Widgets. Tested on Debian 12 with X11.");
inline const QString initialStatusText = QStringLiteral("Huevix 98 v1.3 by Dorvis");

// The maker's page serves both "Huevix Homepage" and "Marvane Homepage".
inline const QString makerAddress = QStringLiteral("https://www.marvane.example/huevix/");
inline const QString authorHomePage = QStringLiteral("https://dorvis.example/");
inline const QString authorMail = QStringLiteral("dorvis@marvane.example");

} // namespace settings
