// Writes the seed corpus of the dBase fuzzer with the tests' own writer:
// small files of every field type, nulls, deleted rows, each kind of code
// page, numbers in exponent form. Usage: sementes_dbf <folder>

#include "support/EscritorDbf.h"

#include <QDate>
#include <QDir>

#include <cstdio>

namespace {

QString Caminho(const QString &pasta, const char *nome)
{
    return QDir(pasta).filePath(QString::fromLatin1(nome));
}

} // namespace

int main(int argc, char **argv)
{
    // Wrong usage exits with 2, and a folder that cannot be made exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s <pasta>\n", argv[0]);
        return 2;
    }
    const QString pasta = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(pasta))
        return 1;

    // One field of each type letter, C, D, N, F, L and M, with widths and decimals.
    const std::vector<CampoTeste> todos = {{"CODI", 'C', 10}, {"NOME", 'C', 30}, {"DATA", 'D', 8},
                                           {"VALOR", 'N', 14, 4}, {"TAXA", 'F', 13, 6}, {"ACTIVO", 'L', 1},
                                           {"NOTAS", 'M', 10}};
    // The rows hold typed values, then all nulls, then raw byte values such as the impossible date
    // "20140230", a number in exponent form, and asterisks that fill the 14-wide field.
    EscreveDbf(Caminho(pasta, "tipos.dbf"), todos,
               {{QStringLiteral("  C1"), QStringLiteral("Conceição"), QDate(2014, 12, 25), 12.345678, 1.5, true, QVariant()},
                {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                {QByteArray("C2"), QByteArray("Açores"), QByteArray("20140230"), QByteArray("  -0.000050"),
                 QByteArray("1.3945052E+02"), QByteArray("?"), QByteArray("         7")},
                {QByteArray("C3"), QByteArray("x"), QByteArray("00000000"), QByteArray("**************"),
                 QByteArray(" 1.2.3"), QByteArray("F"), QVariant()}},
               OpcoesDbf{0x57, {1}});
    // A header with one field and no rows.
    EscreveDbf(Caminho(pasta, "vazio.dbf"), {{"CODI", 'C', 5}}, {});

    struct Pagina {
        const char *nome;
        uint8_t ldid;
        const char *iconv;
        const char *texto;
    };
    // Each file pairs a code-page byte with the encoding its sample text is written in.
    const Pagina paginas[] = {
        {"cp850.dbf", 0x02, "CP850", "Conceição Gonçalves"}, {"cp1252.dbf", 0x03, "CP1252", "João Açores"},
        {"sem-pagina.dbf", 0x00, "CP850", "CONCEIÇÃO"},      {"cp860.dbf", 0x24, "CP860", "Rua 1º de Maio"},
        {"cp932.dbf", 0x13, "CP932", "日本語"},              {"cp936.dbf", 0x4D, "CP936", "中文"},
        {"cp949.dbf", 0x4E, "CP949", "한국어"},              {"cp950.dbf", 0x78, "CP950", "繁體"},
    };
    for (const Pagina &p : paginas)
        EscreveDbf(Caminho(pasta, p.nome), {{"CODI", 'C', 4}, {"NOME", 'C', 20}, {"SALDO", 'N', 10, 2}},
                   {{QStringLiteral("1"), QByteArray(Codifica(QString::fromUtf8(p.texto), p.iconv)), 10.5},
                    {QStringLiteral("2"), QByteArray("\xA2\xE8\x81"), -3}},
                   OpcoesDbf{p.ldid, {}});

    std::vector<LinhaTeste> muitas;
    for (int i = 0; i < 20; ++i)
        muitas.push_back({QString::number(i), QDate(2000 + i, 1 + i % 12, 1 + i), i * 1.25});
    EscreveDbf(Caminho(pasta, "linhas.dbf"), {{"NUM", 'C', 3}, {"DATA", 'D', 8}, {"QTD", 'N', 8, 2}}, muitas,
               OpcoesDbf{0x03, {0, 7, 19}});
    return 0;
}
