// The embedded engine orders and compares text as Latin1_General_CI_AS: the
// order in which queries return codes decides the codes a run gives, and
// equality decides what a look-up finds.
#include "db/FuncoesSqlite.h"
#include "db/Registos.h"
#include "support/ServidorTeste.h"

#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

int Compara(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    const int r = ComparaTextoBD(ua.constData(), static_cast<int>(ua.size()), ub.constData(), static_cast<int>(ub.size()));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

class ColacaoTexto : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("TEXTOS\n  NumRegisto identity\n  Texto varchar(40)\n"));
    }

    // The texts as the engine orders them, inserted in the reverse of the expected order.
    QStringList Ordena(const QStringList &textos)
    {
        staging.Executa(QStringLiteral("delete from TEXTOS"));
        for (auto it = textos.crbegin(); it != textos.crend(); ++it)
            staging.Executa(QStringLiteral("insert into TEXTOS (Texto) values (?)"), {*it});
        QStringList r;
        Registos q;
        q.Abre(staging, QStringLiteral("select Texto from TEXTOS order by Texto, NumRegisto"));
        for (; !q.Fim(); q.MoveSeguinte())
            r << q.Valor(0).toString();
        return r;
    }
};

// Each list in the server's order.
TEST_F(ColacaoTexto, OrdemDoServidor)
{
    const std::vector<std::vector<const char *>> listas = {
        // movement kinds: punctuation, digits, letters; accents beside their
        // letter; the hyphen left out until all else is equal
        {"_A", "1A", "ÉF", "FT", "NC", "N-D"},
        // "word sort": co-op beside coop, the underscore a symbol
        {"co_op", "coat", "comb", "coop", "co-op", "cork"},
        {"carps", "cars", "car's", "car-s"},
        {"went", "were", "we're"},
        // hyphens and apostrophes: none first, the one nearer the start last
        {"ab", "a-b", "abc", "ab-c", "a-bc", "a-b-c"},
        // blanks, punctuation, mathematical signs, symbols, digits, letters
        {" ", "!", "/", "@", "_", "+", "=", "~", "£", "€", "─", "0", "½", "1", "9", "a", "z", "µ"},
        // accents after the letter without, and before the next letter
        {"e", "é", "è", "ê", "ë", "ea", "éa", "eb", "f"},
        {"a", "á", "ª", "ab", "b"},
        {"o", "ó", "ø", "º", "p"},
        {"N", "Ñ", "O", "Ó", "OA", "Ob"},
        // ß, æ, œ and þ weigh as two letters
        {"sr", "ß", "st"},
        {"ad", "æ", "af"},
        {"Ob", "Œ", "Of"},
        {"tg", "þ", "ti"},
        // codes: a shorter code first, blanks before anything
        {"A", "A 1", "A1", "AB", "B"},
        {"001", "01", "1", "10", "2"},
    };
    for (const auto &lista : listas) {
        QStringList esperada;
        for (const char *t : lista)
            esperada << U(t);
        SCOPED_TRACE(esperada.join(QStringLiteral(" | ")).toStdString());
        for (int i = 0; i + 1 < esperada.size(); ++i) {
            EXPECT_EQ(Compara(esperada[i], esperada[i + 1]), -1) << esperada[i].toStdString() << " < " << esperada[i + 1].toStdString();
            EXPECT_EQ(Compara(esperada[i + 1], esperada[i]), 1);
        }
        EXPECT_EQ(Ordena(esperada), esperada);
    }
}

// Equality as the server's: case and trailing blanks aside, accents, hyphens
// and apostrophes counting; an expansion equal to its letters.
TEST_F(ColacaoTexto, IgualdadeDoServidor)
{
    struct Caso {
        const char *a, *b;
        bool igual;
    };
    const Caso casos[] = {
        {"ABC", "abc", true},
        {"abc  ", "ABC", true},
        {"Conceição", "CONCEIÇÃO", true},
        {"ÿ", "Ÿ", true},
        {"Straße", "STRASSE", true},
        {"Æble", "aeble", true},
        {"œuvre", "OEUVRE", true},
        {"Þorn", "thorn", true},
        {"Conceicao", "Conceição", false},
        {"e", "é", false},
        {"co-op", "coop", false},
        {"car's", "car-s", false},
        {"ª", "a", false},
        {" A", "A", false},
        {"A\t", "A", false},
        {"A\u00A0", "A", false},
        {"ı", "i", false},
        {"", "   ", true},
    };
    for (const Caso &c : casos) {
        const QString a = U(c.a), b = U(c.b);
        SCOPED_TRACE((a + QStringLiteral(" = ") + b).toStdString());
        EXPECT_EQ(Compara(a, b) == 0, c.igual);
        EXPECT_EQ(Compara(b, a) == 0, c.igual);
        Registos q;
        q.Abre(staging, QStringLiteral("select count(*) from (select ? as x) where x = ? collate TEXTOPT"), Registos::Modo::Leitura,
               {a, b});
        EXPECT_EQ(q.Valor(0).toInt() == 1, c.igual);
    }
}

// A database file whose text indexes were built under another ordering has
// them rebuilt when first opened, and the version recorded, once: a file
// that says it was built under this ordering is taken at its word.
TEST_F(ColacaoTexto, IndicesDeFicheiroAntigoRefeitosUmaVez)
{
    struct Caso {
        const char *base;
        int versao;    // recorded in the file before it is opened
        bool refeitos; // the index orders as the engine now does
    };
    const Caso casos[] = {{"Antiga", 0, true}, {"JaRefeita", VersaoColacao, false}};
    const QStringList codigos{U("N-D"), U("NC"), U("_A"), U("1A"), U("ÉF"), U("FT"), U("a-b"), U("ab")};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.base);
        const QString nome = QString::fromLatin1(c.base);
        const QByteArray ficheiro = QDir(pasta.path()).filePath(nome + QStringLiteral(".db")).toUtf8();
        // Written by an earlier version: the same collation's name, comparing code points.
        {
            sqlite3 *h = nullptr;
            ASSERT_EQ(sqlite3_open(ficheiro.constData(), &h), SQLITE_OK);
            sqlite3_create_collation(h, "TEXTOPT", SQLITE_UTF8, nullptr,
                                     [](void *, int na, const void *a, int nb, const void *b) {
                                         const int r = std::memcmp(a, b, static_cast<std::size_t>(std::min(na, nb)));
                                         return r != 0 ? r : na - nb;
                                     });
            QByteArray sql = "create table Codigos (Codigo varchar(10) collate TEXTOPT);"
                             "create index IX_Codigos on Codigos (Codigo);";
            for (const QString &codigo : codigos)
                sql += "insert into Codigos values ('" + codigo.toUtf8() + "');";
            sql += "PRAGMA user_version=" + QByteArray::number(c.versao) + ";";
            ASSERT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(h);
        }

        Ligacao l;
        l.Abre(Servidor(), nome, QStringLiteral("sa"), QString(), 30, 15);
        EXPECT_EQ(Valor(l, QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok"), c.refeitos);
        EXPECT_EQ(Valor(l, QStringLiteral("PRAGMA user_version")).toInt(), c.versao == 0 ? VersaoColacao : c.versao);
        if (c.refeitos) {
            // Found through the index, in the server's order.
            QStringList ordem;
            Registos q;
            q.Abre(l, QStringLiteral("select Codigo from Codigos indexed by IX_Codigos where Codigo >= '' order by Codigo"));
            for (; !q.Fim(); q.MoveSeguinte())
                ordem << q.Valor(0).toString();
            EXPECT_EQ(ordem, (QStringList{U("_A"), U("1A"), U("ab"), U("a-b"), U("ÉF"), U("FT"), U("NC"), U("N-D")}));
            EXPECT_EQ(Valor(l, QStringLiteral("select count(*) from Codigos indexed by IX_Codigos where Codigo = 'nc'")).toInt(), 1);
        }
        l.Fecha();
    }
}

} // namespace
