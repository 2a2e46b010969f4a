/*
 * Converts each unconverted cash-movement row of staging table ZdCx03 into one MovCaixa row in the
 * destination. ConverteMovCaixa registers a single pass, and ExecutaSeccaoMovimentos hands each
 * row that passes its filter to ConverteMovimentoCaixa. For each row, ConverteMovimentoCaixa
 * resolves the movement type from the row's kinds, builds the document number, date and year, and
 * skips the row when the type or date is missing. When a row repeats the type, number and year of
 * an existing document, it gets a free payment form. When no free form is left, the whole section
 * stops. Otherwise it builds the full column list and hands it to GravaMovimento.
 */
#include "movements/SeccoesMovimentos.h"

#include "common/AcessoDados.h"
#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/JanelaConversor.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "movements/ObtemPagaComoLivre.h"
#include "movements/PassosCaixaBancos.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LinhaDestino.h"

namespace {

const QString TabelaOrigem = QStringLiteral("ZdCx03");

// Appends the band number to the column name: Numerado("Tabiva", 3) gives "Tabiva3".
QString Numerado(const char *nome, int banda) { return QString::fromLatin1(nome) + QString::number(banda); }

Seguimento ConverteMovimentoCaixa(ContextoMovimentos &ctx, Registos &origem)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();

    // The type key is the "X" prefix followed by Num3, Num2 and Tipo in that order; the same
    // columns in another order would look up a different type.
    const QString chave = ChaveTipoMovOrigem(QStringLiteral("X"), {texto("Num3"), texto("Num2"), texto("Tipo")});
    const QString caixa = CodigoCaixaBanco(texto("Codi"));
    TipoMovimento tipo;
    // Set before ResolveTipoMovimento fills in the rest of tipo.
    tipo.ultNumero = QStringLiteral("Nothing");
    ResolveTipoMovimento(ctx.destino, chave, tipo);
    // A number that the source leaves Null stays "S/Número".
    const QVariant num1 = origem.Valor(QStringLiteral("Num1"));
    const QString numero = NumeroDocumento(num1.isNull() ? QStringLiteral("S/Número") : TextoDeValor(num1));
    const QString data = ConverteDataOuVazia(texto("Data"), TabelaOrigem, numRegisto);
    // The year is the first four characters of the converted date. It is taken before the check
    // below, so it is only used once the date has been accepted.
    const QString ano = data.left(4);

    // A row without a resolved type or a valid date is skipped, and the section goes on to the
    // next row.
    if (!TemTipoEData(tipo, data, chave, numero, QStringLiteral("Movimento de Caixa"), TabelaOrigem, numRegisto))
        return Seguimento::Continua;

    // The source can hold several lines under one type, number and year: each
    // later one takes a payment form still free under them.
    QString pagaComo = QStringLiteral("");
    // The first test uses the empty payment form. Only when that slot is taken does
    // ObtemPagaComoLivre search, starting from "0", for a form no document of this type, number
    // and year uses yet. Testing again with the form it chose shows whether any was free.
    if (ExisteDocCaixa(ctx.destino, tipo.codigo, numero, ano, pagaComo)) {
        pagaComo = QStringLiteral("0");
        ObtemPagaComoLivre(ctx.destino, tipo.codigo, numero, ano, pagaComo);
        if (ExisteDocCaixa(ctx.destino, tipo.codigo, numero, ano, pagaComo)) {
            ctx.janela.Mensagem(QStringLiteral("Excedeu o limite de registos repetidos\r\nNão pode Importar os "
                                               "Movimentos de Caixa."),
                                JanelaConversor::Icone::Erro);
            // The stop text tells the user that this movement and every later one were left
            // unconverted, and which option to use when converting the line again.
            RegistaParagem(ctx.Tabela,
                           QStringLiteral("o movimento ") + tipo.codigo + QStringLiteral(" nº ") + numero
                               + QStringLiteral(" de ") + ano + QStringLiteral(" (") + LinhaStaging(TabelaOrigem, numRegisto)
                               + QStringLiteral(") repete o tipo, o número e o ano de mais movimentos do que as formas "
                                                "de pagamento livres para os distinguir; esse movimento e os seguintes "
                                                "não foram convertidos. Dê outros números a esses movimentos nos "
                                                "ficheiros DBF, copie-os de novo e converta esta linha de novo com a opção ")
                               + OpcaoEliminar() + QLatin1Char('.'));
            // Termina ends the section here, unlike the Continua returns, which only skip this
            // row.
            return Seguimento::Termina;
        }
        // Each repeated document that was given another form gets a report line naming that form,
        // so the user can find it in MovCaixa.
        EscreveRelatorio(QStringLiteral("Doc. Caixa REPETIDO -> ") + tipo.codigo + QStringLiteral(" nº ") + numero
                         + QStringLiteral(" -> Forma de pagamento ") + pagaComo);
    }

    MostraEstado(QStringLiteral("Movimentos de Caixa -> ") + tipo.codigo + QStringLiteral(" // ") + numero
                 + QStringLiteral(" // ") + data);

    const QString vazio = QStringLiteral("");
    // Columns the source does not supply get fixed values: an exchange rate of 1, user "00", empty
    // currency and entity, and the current time read from the destination.
    ColunasLinha colunas = {
        {QStringLiteral("Caixa"), caixa},
        {QStringLiteral("Data"), data},
        {QStringLiteral("Afecta"), TextoNaoNulo(tipo.afectaCaixa)},
        {QStringLiteral("Tipo"), tipo.codigo},
        {QStringLiteral("Numero"), numero},
        {QStringLiteral("Ano"), ano},
        {QStringLiteral("PagaComo"), pagaComo},
        {QStringLiteral("ValorTotal"), Montante::DeVariant(origem.Valor(QStringLiteral("Valo"))).ParaVariant()},
        {QStringLiteral("Cambio"), vazio},
        {QStringLiteral("ValCambio"), QVariant(1)},
        {QStringLiteral("Observa"), texto("Desc")},
        {QStringLiteral("NomeEntidade"), vazio},
        {QStringLiteral("Utilizador"), QStringLiteral("00")},
        {QStringLiteral("DataSys"), DataHoraActual(ctx.destino)},
    };
    // Four bands add 12 columns: Desconto1 to Desconto4 and IvaIntra1 to IvaIntra4 as 0, and
    // Tabiva1 to Tabiva4 empty.
    for (int b = 1; b <= 4; ++b) {
        colunas.emplace_back(Numerado("Desconto", b), QVariant(0));
        colunas.emplace_back(Numerado("Tabiva", b), vazio);
        colunas.emplace_back(Numerado("IvaIntra", b), QVariant(0));
    }

    GravaMovimento(ctx, QStringLiteral("MovCaixa"), colunas, TabelaOrigem, numRegisto, tipo.codigo, numero, data);
    return Seguimento::Continua;
}

} // namespace

void ConverteMovCaixa(ContextoMovimentos &ctx)
{
    SeccaoMovimentos s;
    // Only unconverted rows with a non-blank Codi and a positive Valo reach
    // ConverteMovimentoCaixa; a zero or negative amount is never converted.
    s.passagens.push_back({TabelaOrigem, QString(), QStringLiteral("Convertido='N' and Codi<>'' And Valo>0"),
                           {QStringLiteral("Num1"), QStringLiteral("Tipo")}, ConverteMovimentoCaixa});
    ExecutaSeccaoMovimentos(ctx, s);
}
