// The Calc add-in: LinExpT50 as a worksheet function of LibreOffice Calc,
// computed by the module's own search in its own arithmetic. Calc finds the
// function through css.sheet.XAddIn and calls linExpT50 by name through its
// interface. Calc names the function in files, and looks a stored name up,
// as the service name and the method, "_xll.linExpT50" in capitals: Excel's
// spelling of an add-in's call in an .xlsx, so Calc binds the calls that
// Excel stored.
// The compatibility name is the function's name in Excel 97 files (.xls).
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XServiceName.hpp>
#include <com/sun/star/sheet/XAddIn.hpp>
#include <com/sun/star/sheet/XCompatibilityNames.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase5.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <org/kqa/tessarolind/XLinExpT50.hpp>

#include "model/linexp.h"
#include "calc_extension/wizard_texts.h"
#include "registration_texts.h"

namespace {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using rtl::OUString;

// Calc knows a fixed set of categories; add-in functions go into this one.
constexpr char kCalcCategory[] = "Add-In";
// The method of XLinExpT50: Calc's programmatic name of the function.
constexpr char kMethodName[] = "linExpT50";
constexpr int kArgumentCount = sizeof kArgumentNames / sizeof kArgumentNames[0];
static_assert(sizeof kWizardArgumentHelp / sizeof kWizardArgumentHelp[0] == kArgumentCount,
              "one help text for each argument");

OUString Ascii(const char* text) { return OUString::createFromAscii(text); }

OUString ImplementationName() { return Ascii(KQA_ADDIN_IMPLEMENTATION); }

Sequence<OUString> ServiceNames() {
  const OUString names[] = {Ascii("com.sun.star.sheet.AddIn"), Ascii(KQA_ADDIN_IMPLEMENTATION),
                            Ascii(KQA_ADDIN_SERVICE)};
  return Sequence<OUString>(names, 3);
}

bool IsOurFunction(const OUString& programmatic) { return programmatic.equalsAscii(kMethodName); }

using Table = Sequence<Sequence<double>>;

bool IsSingle(const Table& table) { return table.getLength() == 1 && table[0].getLength() == 1; }

bool SameShape(const Table& a, const Table& b) {
  if (a.getLength() != b.getLength()) return false;
  for (sal_Int32 row = 0; row < a.getLength(); ++row)
    if (a[row].getLength() != b[row].getLength()) return false;
  return true;
}

// Two single values give a number, as a built-in function gives one; a range
// and a single value give a result for each cell of the range; two ranges a
// result for each pair of cells, which needs ranges of one shape: pairing
// cells of ranges of different shapes would be a guess.
css::uno::Any LinExpT50Table(const Table& kappa, const Table& tempt) {
  const bool singleKappa = IsSingle(kappa), singleTempt = IsSingle(tempt);
  if (singleKappa && singleTempt) return css::uno::Any(LinExpT50(kappa[0][0], tempt[0][0]));
  if (!singleKappa && !singleTempt && !SameShape(kappa, tempt))
    throw css::lang::IllegalArgumentException(
        Ascii("LINEXPT50: the ranges of kappa and tempt differ in shape; give ranges of the same "
              "rows and columns, or a single value for one of them"),
        Reference<css::uno::XInterface>(), 1);
  const Table& shape = singleKappa ? tempt : kappa;
  Table results(shape.getLength());
  Sequence<double>* resultRows = results.getArray();
  for (sal_Int32 row = 0; row < shape.getLength(); ++row) {
    const sal_Int32 columns = shape[row].getLength();
    resultRows[row].realloc(columns);
    double* result = resultRows[row].getArray();
    for (sal_Int32 column = 0; column < columns; ++column)
      result[column] = LinExpT50(singleKappa ? kappa[0][0] : kappa[row][column],
                                 singleTempt ? tempt[0][0] : tempt[row][column]);
  }
  return css::uno::Any(results);
}

class LinExpAddIn
    : public cppu::WeakImplHelper5<org::kqa::tessarolind::XLinExpT50, css::sheet::XAddIn,
                                  css::sheet::XCompatibilityNames, css::lang::XServiceName,
                                  css::lang::XServiceInfo> {
 public:
  // XLinExpT50: the worksheet function.
  css::uno::Any SAL_CALL linExpT50(const Table& kappa, const Table& tempt) override {
    return LinExpT50Table(kappa, tempt);
  }

  // XAddIn: the function's names, in every language those of the
  // registration, and the wizard's help.
  OUString SAL_CALL getProgrammaticFuntionName(const OUString& display) override {
    return display.equalsIgnoreAsciiCaseAscii(kFunctionName) ? Ascii(kMethodName) : OUString();
  }
  OUString SAL_CALL getDisplayFunctionName(const OUString& programmatic) override {
    return IsOurFunction(programmatic) ? Ascii(kFunctionName) : OUString();
  }
  OUString SAL_CALL getFunctionDescription(const OUString& programmatic) override {
    return IsOurFunction(programmatic) ? Ascii(kWizardFunctionHelp) : OUString();
  }
  OUString SAL_CALL getDisplayArgumentName(const OUString& programmatic, sal_Int32 argument) override {
    return IsOurFunction(programmatic) && argument >= 0 && argument < kArgumentCount
               ? Ascii(kArgumentNames[argument])
               : OUString();
  }
  OUString SAL_CALL getArgumentDescription(const OUString& programmatic, sal_Int32 argument) override {
    return IsOurFunction(programmatic) && argument >= 0 && argument < kArgumentCount
               ? Ascii(kWizardArgumentHelp[argument])
               : OUString();
  }
  OUString SAL_CALL getProgrammaticCategoryName(const OUString& programmatic) override {
    return IsOurFunction(programmatic) ? Ascii(kCalcCategory) : OUString();
  }
  OUString SAL_CALL getDisplayCategoryName(const OUString& programmatic) override {
    return getProgrammaticCategoryName(programmatic);
  }

  // XLocalizable: one set of texts, whatever the locale.
  void SAL_CALL setLocale(const css::lang::Locale& locale) override { locale_ = locale; }
  css::lang::Locale SAL_CALL getLocale() override { return locale_; }

  // XCompatibilityNames: the name in Excel 97 files.
  Sequence<css::sheet::LocalizedName> SAL_CALL getCompatibilityNames(const OUString& programmatic) override {
    if (!IsOurFunction(programmatic)) return {};
    const css::lang::Locale english(Ascii("en"), Ascii("US"), OUString());
    const css::sheet::LocalizedName excel(english, Ascii(kFunctionName));
    return Sequence<css::sheet::LocalizedName>(&excel, 1);
  }

  // XServiceName, XServiceInfo.
  OUString SAL_CALL getServiceName() override { return Ascii(KQA_ADDIN_SERVICE); }
  OUString SAL_CALL getImplementationName() override { return ImplementationName(); }
  sal_Bool SAL_CALL supportsService(const OUString& name) override {
    return cppu::supportsService(this, name);
  }
  Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return ServiceNames(); }

 private:
  css::lang::Locale locale_;
};

Reference<css::uno::XInterface> SAL_CALL CreateAddIn(const Reference<css::uno::XComponentContext>&) {
  return static_cast<cppu::OWeakObject*>(new LinExpAddIn);
}

const cppu::ImplementationEntry kEntries[] = {
    {CreateAddIn, ImplementationName, ServiceNames, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* implementation,
                                                                    void* service_manager,
                                                                    void* registry_key) {
  return cppu::component_getFactoryHelper(implementation, service_manager, registry_key, kEntries);
}
