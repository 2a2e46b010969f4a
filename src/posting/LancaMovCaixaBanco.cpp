/*
 * Writes single rows into the target's MovCaixa and MovBanco from values the caller has already
 * worked out, adding only fixed defaults, the year and the write time. LancaMovCaixa refuses a
 * type without cash effect and a document that already exists, and lets any database error rise to
 * its caller. LancaMovBanco checks for nothing, but catches a failed insert, reports it and
 * returns false so the caller can go on. On success, both hand the new row number to
 * RegistaDestino and return true.
 */
#include "posting/LancaMovCaixaBanco.h"

#include "common/AcessoDados.h"
#include "common/Relatorio.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LinhaDestino.h"

#include <QDateTime>

#include <array>
#include <exception>

namespace {

// Column name of a band: Numerado("ValIva", 3) gives "ValIva3".
QString Numerado(const char *nome, int banda) { return QString::fromLatin1(nome) + QString::number(banda); }

} // namespace

bool LancaMovCaixa(Ligacao &conn, const QString &caixa, const QString &data, const QString &afecta,
                   const QString &tipo, const QString &numero, const QString &pagaComo, const Montante &valor1,
                   const Montante &valor2, const Montante &valor3, const Montante &valor4,
                   const Montante &desconto1, const Montante &desconto2, const Montante &desconto3,
                   const Montante &desconto4, const Montante &valIva1, const Montante &valIva2,
                   const Montante &valIva3, const Montante &valIva4, const QString &tabIva1,
                   const QString &tabIva2, const QString &tabIva3, const QString &tabIva4,
                   const Montante &taxIva1, const Montante &taxIva2, const Montante &taxIva3,
                   const Montante &taxIva4, const Montante &valorTotal, const QString &observa,
                   const QString & /*naoUsado*/, const QString &nomeEntidade)
{
    // Compared after trimming and upper-casing, so " na" also counts as having no cash effect.
    if (afecta.trimmed().toUpper() == QLatin1String("NA"))
        return false;
    // The year is the first four characters, so data must come as "yyyy-mm-dd".
    const QString ano = data.left(4);
    {
        // A cash document is its type, number, year and payment form, whatever the box.
        Registos existente;
        existente.Abre(conn,
                       QStringLiteral("Select NumRegisto from MovCaixa where Tipo=? and Numero=? and Ano=? and PagaComo=?"),
                       Registos::Modo::Leitura, {tipo, numero, ano, pagaComo});
        if (!existente.Fim())
            return false;
    }

    // Pointers to the four bands of each kind, so the loops below write Valor1..4, Desconto1..4
    // and so on in column order without copying the amounts.
    const std::array<const Montante *, 4> valores{&valor1, &valor2, &valor3, &valor4};
    const std::array<const Montante *, 4> descontos{&desconto1, &desconto2, &desconto3, &desconto4};
    const std::array<const Montante *, 4> valIva{&valIva1, &valIva2, &valIva3, &valIva4};
    const std::array<const QString *, 4> tabIva{&tabIva1, &tabIva2, &tabIva3, &tabIva4};
    const std::array<const Montante *, 4> taxIva{&taxIva1, &taxIva2, &taxIva3, &taxIva4};

    ColunasLinha c;
    // Capacity only; the row holds just the columns added below, in that order.
    c.reserve(44);
    c.emplace_back(QStringLiteral("Caixa"), caixa);
    c.emplace_back(QStringLiteral("Data"), data);
    c.emplace_back(QStringLiteral("Afecta"), afecta);
    c.emplace_back(QStringLiteral("Tipo"), tipo.trimmed());
    c.emplace_back(QStringLiteral("Numero"), numero);
    c.emplace_back(QStringLiteral("Ano"), ano);
    c.emplace_back(QStringLiteral("PagaComo"), pagaComo);
    for (int b = 1; b <= 4; ++b)
        c.emplace_back(Numerado("Valor", b), valores[b - 1]->ParaVariant());
    for (int b = 1; b <= 4; ++b)
        c.emplace_back(Numerado("Desconto", b), descontos[b - 1]->ParaVariant());
    for (int b = 1; b <= 4; ++b)
        c.emplace_back(Numerado("ValIva", b), valIva[b - 1]->ParaVariant());
    // Tabiva keeps its own spelling of the column name, and the table codes go in as text, not
    // through Montante.
    for (int b = 1; b <= 4; ++b)
        c.emplace_back(Numerado("Tabiva", b), *tabIva[b - 1]);
    for (int b = 1; b <= 4; ++b)
        c.emplace_back(Numerado("TaxIva", b), taxIva[b - 1]->ParaVariant());
    c.emplace_back(QStringLiteral("ValorTotal"), valorTotal.ParaVariant());
    // IvaIntra1..4 are written as 0 on every cash movement.
    for (int b = 1; b <= 4; ++b)
        c.emplace_back(Numerado("IvaIntra", b), QVariant(0));
    c.emplace_back(QStringLiteral("Cambio"), QString());
    c.emplace_back(QStringLiteral("ValCambio"), QVariant(1));
    c.emplace_back(QStringLiteral("Observa"), observa);
    c.emplace_back(QStringLiteral("NomeEntidade"), nomeEntidade);
    c.emplace_back(QStringLiteral("Utilizador"), QStringLiteral("00"));
    // Hora is the time of DataSys itself.
    const QDateTime agora = QDateTime::currentDateTime();
    // One clock reading serves both columns. Read twice, a call at 10:59:59 could write a DataSys
    // of 10:59 with a Hora of 11:00.
    c.emplace_back(QStringLiteral("DataSys"), DataHoraActual(conn, agora));
    c.emplace_back(QStringLiteral("Hora"), agora.toString(QStringLiteral("HH:mm")));

    const QString tabela = QStringLiteral("MovCaixa");
    // There is no catch here: an insert error leaves the function before RegistaDestino and
    // reaches the caller.
    RegistaDestino(tabela, InsereLinhaDestino(conn, tabela, c));
    return true;
}

bool LancaMovBanco(Ligacao &conn, const QString &banco, const QString &conta, const QString &data,
                   const QString &afecta, const QString &tipo, const QString &numero, const QString &pagaComo,
                   const Montante &valorTotal, const QString &ordem, const QString &localEmissao,
                   const QString &observa, const QString & /*naoUsado1*/, const QString & /*naoUsado2*/)
{
    // A default QString, written to every column the bank movement leaves blank.
    const QString vazio;
    // ValReconcilia and TotalExtracto start at 0, Descontou at "-" and ConfRec at "N". DataSysNova
    // is today's date from the local clock as "yyyy-MM-dd", while DataSys comes from
    // DataHoraActual on the connection.
    const ColunasLinha c = {
        {QStringLiteral("Banco"), banco},
        {QStringLiteral("Conta"), conta},
        {QStringLiteral("Data"), data},
        {QStringLiteral("Afecta"), afecta},
        {QStringLiteral("Tipo"), tipo.trimmed()},
        {QStringLiteral("Numero"), numero},
        {QStringLiteral("Ano"), data.left(4)},
        {QStringLiteral("ValorTotal"), valorTotal.ParaVariant()},
        {QStringLiteral("Ordem"), ordem},
        {QStringLiteral("LocalEmissao"), localEmissao},
        {QStringLiteral("PagaComo"), pagaComo},
        {QStringLiteral("Observa"), observa},
        {QStringLiteral("ObservaReconc"), vazio},
        {QStringLiteral("DataReconciliacao"), vazio},
        {QStringLiteral("DataVencimento"), vazio},
        {QStringLiteral("DataDesconto"), vazio},
        {QStringLiteral("ValReconcilia"), QVariant(0)},
        {QStringLiteral("Descontou"), QStringLiteral("-")},
        {QStringLiteral("Cambio"), vazio},
        {QStringLiteral("ValCambio"), QVariant(1)},
        {QStringLiteral("DataSysNova"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("ConfRec"), QStringLiteral("N")},
        {QStringLiteral("Caixa"), vazio},
        {QStringLiteral("Automatico"), vazio},
        {QStringLiteral("TipoOrigem"), vazio},
        {QStringLiteral("NumeroOrigem"), vazio},
        {QStringLiteral("AnoOrigem"), vazio},
        {QStringLiteral("LancaReciboNoProcPreDatado"), vazio},
        {QStringLiteral("CliFor"), vazio},
        {QStringLiteral("Terceiro"), vazio},
        {QStringLiteral("NumCheque"), vazio},
        {QStringLiteral("TotalExtracto"), QVariant(0)},
        {QStringLiteral("Utilizador"), QStringLiteral("00")},
        {QStringLiteral("DataSys"), DataHoraActual(conn)},
    };
    int64_t numRegisto = 0;
    bool falhou = false;
    QString erro;
    // Only ErroBD and std::exception are caught; any other exception reaches the caller.
    try {
        numRegisto = InsereLinhaDestino(conn, QStringLiteral("MovBanco"), c);
    } catch (const ErroBD &e) {
        falhou = true;
        // The report's error text is the number and description for ErroBD, and what() in the
        // local 8-bit encoding for any other std::exception.
        erro = QString::number(e.Numero()) + QStringLiteral(" - ") + e.Descricao();
    } catch (const std::exception &e) {
        falhou = true;
        erro = QString::fromLocal8Bit(e.what());
    }
    if (falhou) {
        // The run goes on with the next account, but an opening balance that
        // was not written must not vanish unseen.
        EscreveRelatorio(QStringLiteral("Movimento de Banco não Lançado-> Banco ") + banco + QStringLiteral(" Conta ")
                         + conta + QStringLiteral(" Doc nº ") + numero + QStringLiteral(" Erro: ") + erro);
        return false;
    }
    // Only a row that was actually written is registered.
    RegistaDestino(QStringLiteral("MovBanco"), numRegisto);
    return true;
}
