#pragma once
// The application title, which captions the error boxes: the program file's name
// without its folder and without everything from its first dot on, the first
// character in upper case and every later one in lower case ("/usr/bin/tessaly" gives
// "Tessaly", "DESIGN.EXE" gives "Design"). File names on this platform keep their case,
// so the first letter is raised to give the title its usual form.

#include <QString>

QString applicationTitle(const QString& programPath);
