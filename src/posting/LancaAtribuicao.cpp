#include "posting/LancaAtribuicao.h"

#include "common/AcessoDados.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LeTipoMovimento.h"
#include "posting/LinhaDestino.h"

#include <QDate>
#include <QRegularExpression>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

// What differs between the three kinds of allocation.
struct Especie {
    QString letra;          // of the type keys
    QString tabelaStaging;
    bool cliente;           // MovCliente by number; otherwise MovFornece by NumeroFor
    QString cliForDestino;  // other creditors' documents are MovFornece documents
};

Especie EspecieDe(const QString &cliFor)
{
    if (cliFor == QLatin1String("C"))
        return {QStringLiteral("C"), QStringLiteral("ZdCl04"), true, QStringLiteral("C")};
    if (cliFor == QLatin1String("F"))
        return {QStringLiteral("F"), QStringLiteral("ZdFr04"), false, QStringLiteral("F")};
    if (cliFor == QLatin1String("O"))
        return {QStringLiteral("O"), QStringLiteral("ZdOc04"), false, QStringLiteral("F")};
    throw ErroBD(5, QStringLiteral("Tipo de atribuição desconhecido \"%1\"").arg(cliFor));
}

QString Texto(const Registos &r, const char *coluna)
{
    const QVariant v = r.Valor(QLatin1String(coluna));
    return v.isNull() ? QString() : v.toString();
}

// The allocation's day/month/year date as "yyyy-mm-dd". A text that is no
// date stays as it is: no document carries it, so the debit side is reported
// not found and the row waits, unconverted, for its date to be mended.
QString DataDestino(const QString &texto)
{
    static const QRegularExpression dma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QString t = texto.trimmed();
    const auto m = dma.match(t);
    if (m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return t;
}

QString NumeroCliente(const QString &numero)
{
    int16_t largura = 8;
    QString zero = QStringLiteral("0");
    return PreencheTexto(numero.trimmed(), largura, zero, true);
}

// The type stored for a source kind, by its key alone; empty when none has it.
QString TipoDaChave(Ligacao &destino, const QString &chave)
{
    // Empty text, not Null: a key no type has searches under an empty type.
    QString codigo = QStringLiteral("");
    QString afectaCli, afectaFor, afectaStk, afectaBan, afectaCaixa, modulo;
    int16_t afectaIva = 0;
    // No number is asked for: it is not used, and a series without one must
    // not stop the allocations.
    QString ultNumero = QStringLiteral("Nothing");
    LeTipoMovimento(destino, chave, codigo, afectaCli, afectaFor, afectaStk, afectaBan, afectaCaixa, modulo, afectaIva,
                    ultNumero);
    return codigo;
}

// One side of the allocation as found in the target: the first row of the
// query, whose columns are those of Lado in order (the debit side of clients
// asks for its existence only).
struct Lado {
    bool encontrado = false;
    QVariant ano, data, numero;
};

// Of several documents of one type and number (the source numbers its series
// again each year), the one dated nearest the allocation, the earlier on a tie;
// otherwise an allocation of a later year settles a document of an earlier one.
std::size_t MaisProxima(const std::vector<std::vector<QVariant>> &linhas, std::size_t colunaData, const QString &data)
{
    auto dataDe = [](const QString &texto) { return QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd")); };
    const QDate alvo = dataDe(data);
    if (linhas.size() < 2 || !alvo.isValid())
        return 0;
    std::size_t melhor = 0;
    QDate dataMelhor;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const QDate d = dataDe(linhas[i].at(colunaData).toString());
        if (!d.isValid())
            continue;
        const qint64 distancia = std::abs(d.daysTo(alvo));
        const qint64 menor = dataMelhor.isValid() ? std::abs(dataMelhor.daysTo(alvo)) : -1;
        if (menor < 0 || distancia < menor || (distancia == menor && d < dataMelhor)) {
            melhor = i;
            dataMelhor = d;
        }
    }
    return melhor;
}

Lado Procura(Ligacao &destino, const QString &sql, const std::vector<QVariant> &valores,
             std::initializer_list<QVariant Lado::*> colunas, const QString &dataAtribuicao = {})
{
    Lado lado;
    // Two look-ups per allocation: each prepared once per connection.
    const std::vector<std::vector<QVariant>> linhas = destino.Preparado(sql).Consulta(valores);
    if (linhas.empty())
        return lado;
    lado.encontrado = true;
    // The credit side's columns start Ano, Data.
    const std::size_t escolhida = dataAtribuicao.isEmpty() ? 0 : MaisProxima(linhas, 1, dataAtribuicao);
    std::size_t i = 0;
    for (QVariant Lado::*coluna : colunas)
        lado.*coluna = linhas.at(escolhida).at(i++);
    return lado;
}

} // namespace

void LancaAtribuicao(Ligacao &ligOrigem, Ligacao &ligDestino, const QString &cliFor, const QString &codigo,
                     int32_t numRegisto)
{
    const Especie e = EspecieDe(cliFor);

    QString num1D, num2D, num3D, num1C, num2C, num3C, dataOrigem, descD, descC;
    QVariant valo;
    {
        Registos r;
        r.Abre(ligOrigem,
               QStringLiteral("Select * from ") + e.tabelaStaging + QStringLiteral(" Where NumRegisto=? and Convertido='N' "),
               Registos::Modo::Leitura, {QVariant(numRegisto)});
        if (r.Fim())
            return;
        num1D = Texto(r, "Num1D");
        num2D = Texto(r, "Num2D");
        num1C = Texto(r, "Num1C");
        num2C = Texto(r, "Num2C");
        if (e.cliente) {
            num3D = Texto(r, "Num3D");
            num3C = Texto(r, "Num3C");
        }
        dataOrigem = Texto(r, "Data");
        descD = Texto(r, "DescD");
        descC = Texto(r, "DescC");
        valo = r.Valor(QStringLiteral("Valo"));
    }

    const QString data0 = DataDestino(dataOrigem);
    const QString ano0 = data0.left(4);
    // Clients' documents keep their own numbers, filled to 8; suppliers' were
    // renumbered and are found by the number they came with.
    const QString numeroD = e.cliente ? NumeroCliente(num1D) : num1D.trimmed();
    const QString numeroC = e.cliente ? NumeroCliente(num1C) : num1C.trimmed();

    // For suppliers and other creditors the debit-column document is of a type
    // whose key ends "C", the credit-column one "D"; clients keep the column letter.
    const QStringList camposD = e.cliente ? QStringList{num3D, num2D} : QStringList{num2D};
    const QStringList camposC = e.cliente ? QStringList{num3C, num2C} : QStringList{num2C};
    const QString ladoD = e.cliente ? QStringLiteral("D") : QStringLiteral("C");
    const QString ladoC = e.cliente ? QStringLiteral("C") : QStringLiteral("D");
    const QString tipo0 = TipoDaChave(ligDestino, ChaveTipoMovOrigem(e.letra, camposD + QStringList{ladoD}));
    const QString tipo1 = TipoDaChave(ligDestino, ChaveTipoMovOrigem(e.letra, camposC + QStringList{ladoC}));

    // No table hint: the command's own rows are seen without it, and a row
    // another session has not committed (and may roll back) must not decide.
    Lado debito, credito;
    if (e.cliente) {
        debito = Procura(ligDestino,
                         QStringLiteral("Select NumRegisto from MovCliente Where Codigo=? and Tipo=? and Numero=? "
                                        "and Data=? order by NumRegisto"),
                         {codigo, tipo0, numeroD, data0}, {});
        debito.numero = numeroD;
        credito = Procura(ligDestino,
                          QStringLiteral("Select Ano,Data from MovCliente Where Codigo=? and Tipo=? and Numero=? "
                                         "order by NumRegisto"),
                          {codigo, tipo1, numeroC}, {&Lado::ano, &Lado::data}, data0);
        credito.numero = numeroC;
    } else {
        debito = Procura(ligDestino,
                         QStringLiteral("Select Numero from MovFornece Where Codigo=? and Tipo=? and NumeroFor=? "
                                        "and Data=? order by NumRegisto"),
                         {codigo, tipo0, numeroD, data0}, {&Lado::numero});
        credito = Procura(ligDestino,
                          QStringLiteral("Select Ano,Data,Numero from MovFornece Where Codigo=? and Tipo=? "
                                         "and NumeroFor=? order by NumRegisto"),
                          {codigo, tipo1, numeroC}, {&Lado::ano, &Lado::data, &Lado::numero}, data0);
    }

    if (!debito.encontrado || !credito.encontrado) {
        // Each line goes on top: the credit column's stands above the debit's.
        if (!debito.encontrado)
            EscreveRelatorio(QStringLiteral("Documento não Encontrado-> ") + descD + QStringLiteral(" nº ") + numeroD);
        if (!credito.encontrado)
            EscreveRelatorio(QStringLiteral("Documento não Encontrado-> ") + descC + QStringLiteral(" nº ") + numeroC);
        return;
    }

    const ColunasLinha colunas = {
        {QStringLiteral("Tipo0"), tipo0},
        {QStringLiteral("Ano0"), ano0},
        {QStringLiteral("Num0"), debito.numero},
        {QStringLiteral("Data0"), data0},
        {QStringLiteral("Tipo1"), tipo1},
        {QStringLiteral("Ano1"), credito.ano},
        {QStringLiteral("Num1"), credito.numero},
        {QStringLiteral("Data1"), credito.data},
        {QStringLiteral("Avalor"), Montante::DeVariant(valo).ParaVariant()},
        {QStringLiteral("CliFor"), e.cliForDestino},
        {QStringLiteral("Terceiro"), codigo},
        {QStringLiteral("Utilizador"), QStringLiteral("00")},
        {QStringLiteral("DataSys"), DataHoraActual(ligDestino)},
    };

    // The link and its mark commit together: a later run neither loses nor
    // doubles it.
    UnidadeConversao unidade(ligDestino, &ligOrigem);
    OrigemConversao origem(e.tabelaStaging, numRegisto);
    RegistaDestino(QStringLiteral("Atribui"), InsereLinhaDestino(ligDestino, QStringLiteral("Atribui"), colunas));
    MarcaConvertido(ligOrigem, e.tabelaStaging, numRegisto);
    unidade.Confirma();
}
