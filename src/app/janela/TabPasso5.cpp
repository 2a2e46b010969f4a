// "Passo 5": the procedures to run after the whole conversion, their status
// label and the fields of the product recoding.
#include "app/janela/FrmConversor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

void FrmConversor::DefineEstadoFinal(const QString &texto)
{
    estadoFinal_ = texto;
    QString ecra = texto;
    ecra.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblStatusFinal->setText(ecra);
}

QString FrmConversor::EstadoFinal() const { return estadoFinal_; }
void FrmConversor::MostraEstadoFinal() { lblStatusFinal->setVisible(true); }
bool FrmConversor::EstadoFinalVisivel() const { return !lblStatusFinal->isHidden(); }
// Painted with the next pass of the message loop, not once per line.
void FrmConversor::RepintaEstadoFinal() { lblStatusFinal->update(); }
QString FrmConversor::DigitosRetirar() const { return txtRetiraDigitosCodPro->text(); }
int FrmConversor::ZerarCodigoResultante() const { return chkRetiraDigitosCodPro_Zerar->isChecked() ? 1 : 0; }
QString FrmConversor::NumeroZeros() const { return txtRetiraDigitosCodPro_Zeros->text(); }
