/*
 * Implements the per-row movement steps: resolving and promoting a movement type through
 * LeTipoMovimento, turning day/month/year texts into "yyyy-MM-dd" dates and payment-term days,
 * reporting rows without a type or date, and building padded document numbers and party codes. The
 * date converters share LeDataOuErro, which throws ErroBD 13 naming the staging row, so a
 * malformed date ends the command instead of being reported. The party-code builders share
 * CodigoDaOrigem. Only CodigoTerceiroColuna measures the target column, and it reports a code that
 * does not fit.
 */
#include "movements/PassosComuns.h"

#include "common/CodigoDestino.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "posting/LeTipoMovimento.h"

#include <QDate>
#include <algorithm>
#include <QRegularExpression>

bool ResolveTipoMovimento(Ligacao &destino, const QString &chave, TipoMovimento &t)
{
    // LeTipoMovimento fills the fields of t in place. The result rests only on whether codigo came
    // back non-blank.
    LeTipoMovimento(destino, chave, t.codigo, t.afectaCli, t.afectaFor, t.afectaStk, t.afectaBan, t.afectaCaixa,
                    t.modulo, t.afectaIva, t.ultNumero);
    return t.Encontrado();
}

void RelataTipoNaoEncontrado(const QString &chave, const QString &numero)
{
    EscreveRelatorio(QStringLiteral("Tipo de Movimento não Encontrado-> ") + chave + QStringLiteral(" nº ") + numero);
}

bool PromoveModulo(Ligacao &destino, const QString &chave, TipoMovimento &tipo, const QString &de,
                   const QString &para, const QString &tabelaDocumentos, const std::function<bool()> &temLinhas)
{
    // For a type not found, temLinhas is never called.
    if (!tipo.Encontrado())
        return false;
    bool linhas = temLinhas();
    // Both updates also match on Modulo=de, so repeating them changes nothing once the module has
    // moved.
    if (linhas && tipo.modulo == de) {
        destino.Executa(QStringLiteral("Update TabTipoMov set Modulo=? where Codigo=? and Modulo=?"),
                        {para, tipo.codigo, de});
        destino.Executa(QStringLiteral("Update ") + tabelaDocumentos
                            + QStringLiteral(" set Modulo=? where Tipo=? and Modulo=?"),
                        {para, tipo.codigo, de});
        // The type is read again so that tipo carries the new module before the line test runs a
        // second time. That second answer is the one returned.
        ResolveTipoMovimento(destino, chave, tipo);
        linhas = temLinhas();
    }
    return linhas;
}

QDate LeData(const QString &texto)
{
    // The pattern is compiled once and anchored, so any surrounding space fails the match; that is
    // why callers trim. For example, "5/3/2024" captures 5, 3 and 2024 and becomes QDate(2024, 3,
    // 5).
    static const QRegularExpression dma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = dma.match(texto);
    if (!m.hasMatch())
        return {};
    // Captures that form no real day, such as "31/02/2024", give an invalid QDate, which callers
    // treat as no date.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

namespace {

QDate LeDataOuErro(const QString &texto, const QString &tabela, int32_t numRegisto)
{
    const QDate d = LeData(texto);
    if (!d.isValid())
        throw ErroBD(13, QStringLiteral("Data inválida \"%1\" na tabela %2, NumRegisto %3")
                             .arg(texto, tabela, QString::number(numRegisto)));
    return d;
}

} // namespace

QString ConverteData(const QString &texto, const QString &tabelaStaging, int32_t numRegisto)
{
    // Example: "5/3/2024" becomes "2024-03-05".
    return LeDataOuErro(texto, tabelaStaging, numRegisto).toString(QStringLiteral("yyyy-MM-dd"));
}

QString ConverteDataOuVazia(const QString &texto, const QString &tabelaStaging, int32_t numRegisto)
{
    const QString aparado = texto.trimmed();
    // A blank text gives ""; any other text is parsed trimmed, and a malformed one still throws.
    return aparado.isEmpty() ? QStringLiteral("") : ConverteData(aparado, tabelaStaging, numRegisto);
}

DatasDocumento ConverteDatasDocumento(const QString &data, const QVariant &venc, const QString &tabelaStaging,
                                      int32_t numRegisto)
{
    const QString textoData = data.trimmed();
    // A Null due date and a blank one both fall back to the document date, which makes condPag 0.
    QString textoVenc = venc.isNull() ? QString() : venc.toString().trimmed();
    if (textoVenc.isEmpty())
        textoVenc = textoData;

    const QDate d = LeDataOuErro(textoData, tabelaStaging, numRegisto);
    const QDate v = LeDataOuErro(textoVenc, tabelaStaging, numRegisto);
    // The count is positive when the due date is later. For example, 01/03/2024 to 31/03/2024
    // gives 30.
    const qint64 dias = d.daysTo(v);

    DatasDocumento r;
    // The 32000 bound keeps the value inside int16_t; a gap of 40000 days either way is stored as
    // 0.
    r.condPag = static_cast<int16_t>(std::abs(dias) > 32000 ? 0 : dias);
    r.data = d.toString(QStringLiteral("yyyy-MM-dd"));
    r.dataVenc = v.toString(QStringLiteral("yyyy-MM-dd"));
    // The year comes from the ISO text, so it is always its four leading digits.
    r.ano = r.data.left(4);
    return r;
}

bool FaltaDataDocumento(const QString &dataOrigem, const QString &terceiro, const QString &numero,
                        const QString &tabelaStaging, int32_t numRegisto)
{
    // Only a blank date is reported here; a non-blank malformed date passes and fails later in the
    // converters.
    if (!dataOrigem.trimmed().isEmpty())
        return false;
    EscreveRelatorio(QStringLiteral("Documento sem Data-> ") + terceiro + QStringLiteral(" nº ") + numero
                     + QStringLiteral(" (") + LinhaStaging(tabelaStaging, numRegisto) + QLatin1Char(')'));
    return true;
}

QString NumeroDocumento(const QString &numero)
{
    int16_t largura = 8;
    QString zero = QStringLiteral("0");
    return PreencheTexto(numero.trimmed(), largura, zero, true);
}

namespace {

QString CodigoDaOrigem(const QString &codigoOrigem, const QString &prefixo)
{
    // Apostrophes are replaced by "´" after trimming. The prefix is put in front before padding,
    // so it counts towards the length.
    return prefixo + SubstituiCaracter(codigoOrigem.trimmed(), QStringLiteral("'"), QStringLiteral("´"));
}

} // namespace

QString CodigoTerceiro(const QString &codigoOrigem, int16_t &tamanho, const QString &prefixo)
{
    // No column to fit: no length is checked.
    const QString codigo =
        PreencheCodigo(CodigoDaOrigem(codigoOrigem, prefixo), tamanho, 0, PaginaServidor()).value_or(QString());
    // A nullopt and a null string from PreencheCodigo both become "".
    return codigo.isNull() ? QStringLiteral("") : codigo;
}

std::optional<QString> CodigoTerceiroColuna(Ligacao &destino, const QString &tabela, const QString &coluna,
                                            const QString &codigoOrigem, int16_t &tamanho, const QString &onde,
                                            const QString &prefixo)
{
    const QString codigo = CodigoDaOrigem(codigoOrigem, prefixo);
    // The column length comes from the target catalogue, and padding uses the target connection's
    // page.
    const int tamanhoColuna = destino.TamanhoTexto(tabela, coluna);
    const std::optional<QString> preenchido = PreencheCodigo(codigo, tamanho, tamanhoColuna, destino.Pagina());
    // A nullopt here means the code does not fit the column. It is reported and no code is
    // returned.
    if (!preenchido) {
        RelataCodigoLongo(codigo, tabela, coluna, tamanhoColuna, onde);
        return std::nullopt;
    }
    // A null string is normalised to "".
    return preenchido->isNull() ? QStringLiteral("") : *preenchido;
}

QString LinhaStaging(const QString &tabelaStaging, int32_t numRegisto)
{
    return tabelaStaging + QStringLiteral(", NumRegisto ") + QString::number(numRegisto);
}
