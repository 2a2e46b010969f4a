/*
 * Shared helpers of the allocation commands: opening the target database from the window's
 * connection fields, turning a column value into cell or report text, and reading a list cell as a
 * number so a command can test it for zero. LidoComoZero works on the normalised text that
 * ParteNumerica returns.
 */
#include "allocations/Atribuicoes.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/RelatorioComando.h"
#include "db/ErroBD.h"

// Only the silent mode skips AbreDestinoComando and calls AbreLigacaoSQL directly with the
// window's server, database, login and password, at the same 120 and 60 time-outs.
bool AbreDestinoAtribuicoes(Ligacao &ligacao, bool silencioso)
{
    if (!silencioso)
        return AbreDestinoComando(ligacao, 120, 60);
    JanelaConversor &j = frmConversor();
    return AbreLigacaoSQL(ligacao, j.Servidor(), j.BaseDados(), j.Login(), j.Password(), QStringLiteral("SQL"), 120,
                          60, true);
}

QString TextoCampo(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

// Trace: " -12.5x" gives "-12.5", because the blank is skipped, "-" is taken as the sign, "12" as
// the integer part and "5" as the decimals, and "x" stops the scan. A second "." or a sign after a
// digit also stops it.
QString ParteNumerica(const QString &texto)
{
    QString sinal, inteiros, decimais;
    bool temPonto = false;
    for (const QChar c : texto) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && sinal.isEmpty() && inteiros.isEmpty() && !temPonto) {
            sinal = c;
            continue;
        }
        if (c == QLatin1Char('.') && !temPonto) {
            temPonto = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        (temPonto ? decimais : inteiros) += c;
    }
    // A lone sign or text with no digits reads "0".
    if (inteiros.isEmpty() && decimais.isEmpty())
        return QStringLiteral("0");
    // Only a minus sign is kept and a missing integer part becomes "0", so "+.5" gives "0.5" and
    // "-.5" gives "-0.5".
    QString r = (sinal == QLatin1String("-") ? sinal : QString()) + (inteiros.isEmpty() ? QStringLiteral("0") : inteiros);
    if (!decimais.isEmpty())
        r += QLatin1Char('.') + decimais;
    return r;
}

// The cell is zero when no digit from 1 to 9 is left, so "-0.00" and "abc" both read as zero.
bool LidoComoZero(const QString &texto)
{
    for (const QChar c : ParteNumerica(texto))
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return false;
    return true;
}
