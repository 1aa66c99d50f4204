#include "app/filetypes.h"

#include <array>

namespace FileTypes {
namespace {

std::array<FileType, 3> &declared()
{
    static std::array<FileType, 3> types;
    return types;
}

} // namespace

const FileType *pText = nullptr;
const FileType *pApplicationHrbase = nullptr;
const FileType *pSpecialAny = nullptr;

void Declare()
{
    auto &types = declared();
    types[0] = { QStringLiteral("text"), {}, QStringLiteral("TEXT"), QStringLiteral("R*ch") };
    types[1] = { QStringLiteral("application/hrbase"), { QStringLiteral(".qvHR") },
                 QStringLiteral("qvHR"), QStringLiteral("qvHR") };
    types[2] = { QStringLiteral("special/any"), {}, QStringLiteral("????"), QStringLiteral("????") };
    pText = &types[0];
    pApplicationHrbase = &types[1];
    pSpecialAny = &types[2];
}

const FileType *Find(const QString &name)
{
    for (const FileType *type : { pText, pApplicationHrbase, pSpecialAny }) {
        if (type && type->Name == name)
            return type;
    }
    return nullptr;
}

void ApplyTo(const QString &filePath, const QString &typeName)
{
    Q_UNUSED(filePath);
    Q_UNUSED(typeName);
}

} // namespace FileTypes
