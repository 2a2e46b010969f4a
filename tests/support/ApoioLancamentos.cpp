/*
 * Support for posting tests. It parses amounts, reads one row into a map keyed by column name and
 * inserts TabTipoMov rows. It compares a row's columns with expected text or NULL, and checks that
 * every column except NumRegisto and DataSys was given an expected value, while DataSys is set.
 */
#include "support/ApoioLancamentos.h"

#include "db/Ligacao.h"
#include "db/Registos.h"

#include <gtest/gtest.h>

Montante Dinheiro(const char *texto)
{
    const auto m = Montante::DeTexto(QString::fromLatin1(texto));
    EXPECT_TRUE(m.has_value()) << texto;
    return m.value_or(Montante());
}

// The row with the highest NumRegisto; an empty map when the table has no rows.
QVariantMap UltimaLinha(Ligacao &l, const QString &tabela)
{
    return PrimeiraLinha(l, QStringLiteral("select * from ") + tabela + QStringLiteral(" order by NumRegisto desc"));
}

QVariantMap PrimeiraLinha(Ligacao &l, const QString &sql)
{
    Registos r;
    r.Abre(l, sql);
    QVariantMap linha;
    // With no rows the map is empty, so ComparaColunas reports each expected column as missing.
    if (r.Fim())
        return linha;
    for (int i = 0; i < r.NumeroCampos(); ++i)
        linha.insert(r.Campo(i).nome, r.Valor(i));
    return linha;
}

void InsereTipoMovimento(Ligacao &l, const QString &codigo, const char *ultNumero)
{
    // A null ultNumero stores NULL in UltNumero.
    l.Executa(QStringLiteral("insert into TabTipoMov (Codigo, UltNumero) values (?, ?)"),
              {codigo, ultNumero ? QVariant(QString::fromLatin1(ultNumero)) : QVariant()});
    l.ConfirmaGrupo();
}

void ComparaColunas(const QVariantMap &linha, const Colunas &esperadas, const std::string &caso)
{
    for (const auto &[coluna, valor] : esperadas) {
        const QString nome = QString::fromUtf8(coluna);
        EXPECT_TRUE(linha.contains(nome)) << caso << ": no column " << coluna;
        const QVariant v = linha.value(nome);
        // A null expected value requires SQL NULL; otherwise the column's text form must match
        // exactly.
        if (!valor)
            EXPECT_TRUE(v.isNull()) << caso << ": " << coluna << " = " << v.toString().toStdString();
        else
            EXPECT_EQ(v.toString(), QString::fromUtf8(valor)) << caso << ": " << coluna;
    }
}

void TodasDefinidas(const QVariantMap &linha, std::initializer_list<const Colunas *> listas, const std::string &caso)
{
    QStringList faltam;
    for (auto it = linha.cbegin(); it != linha.cend(); ++it) {
        // These columns are filled by the insert itself, so they are left out of the expected
        // lists; DataSys is checked separately below.
        if (it.key() == QLatin1String("NumRegisto") || it.key() == QLatin1String("DataSys"))
            continue;
        bool vista = false;
        for (const Colunas *lista : listas)
            for (const auto &par : *lista)
                vista = vista || it.key() == QString::fromUtf8(par.first);
        if (!vista)
            faltam << it.key();
    }
    EXPECT_TRUE(faltam.isEmpty()) << caso << ": not set " << faltam.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(linha.value(QStringLiteral("DataSys")).isNull()) << caso;
}
