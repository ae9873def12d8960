#!/usr/bin/env python3
"""The support server's web pages in a real browser.

Starts velmora-server on 127.0.0.1 with a fresh data folder and drives headless Chromium through
Selenium: the offline round trip (the program's sync layer writes an ".out", the browser uploads
it through the form and downloads the ".in", the sync layer applies it and installs the published
update), a wrong and an oversized file, and the staff pages (login, installations with their
contact data shown as text, the CSRF token, the report switch that the next exchange sees, a
package published by upload, the dashboard, logout). Screenshots of the pages go to --screenshots.

Exit status 0 when everything held, 1 on the first failure, 77 when the browser or Selenium is not
installed (Debian: chromium, chromium-driver, python3-selenium).
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

SKIP = 77
# The whole run, browser start included, ends within this; nothing may hang the test.
DEADLINE_SECONDS = 240
WAIT_SECONDS = 20
PASSWORD = "correct horse battery"
ORGANISATION = "ГБУЗ «Роддом №1»"
CITY = "Тверь"
PERSON = '<script>alert("x")</script> Иванова Ё. И.'

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError as error:  # pragma: no cover - depends on the machine
    print(f"SKIP: Selenium is not installed ({error}); Debian: python3-selenium")
    sys.exit(SKIP)


class Deadline(Exception):
    pass


def on_alarm(signum, frame):
    raise Deadline(f"the browser test did not end within {DEADLINE_SECONDS} s")


class Server:
    """velmora-server serving a fresh data folder on a free port of 127.0.0.1."""

    def __init__(self, program, data, log_path):
        self.program = program
        self.data = data
        self.log = open(log_path, "w")
        self.process = subprocess.Popen(
            [program, "--data", data, "serve", "--listen", "127.0.0.1:0"],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.form_url = None
        end = time.monotonic() + 30
        while time.monotonic() < end and self.form_url is None:
            line = self.process.stdout.readline()
            if not line:
                break
            match = re.match(r"WebFormURL=(\S+)", line)
            if match:
                self.form_url = match.group(1)
        if self.form_url is None:
            self.stop()
            raise RuntimeError("velmora-server did not start: see " + log_path)
        self.base = self.form_url[: -len("/form")]

    def command(self, *args, stdin=None):
        return subprocess.run([self.program, "--data", self.data, *args], input=stdin,
                              capture_output=True, text=True, timeout=60)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Client:
    """The program's installation and its sync layer (velmora_offline_client)."""

    def __init__(self, program, app_dir):
        self.program = program
        self.app_dir = app_dir

    def run(self, *args):
        result = subprocess.run([self.program, self.app_dir, *args], capture_output=True,
                                text=True, timeout=60)
        values = {"events": []}
        for line in result.stdout.splitlines():
            key, _, value = line.partition("=")
            if key == "event":
                values["events"].append(value)
            else:
                values.setdefault(key, value)
        return result.returncode, values, result.stdout + result.stderr


def make_package(path, update_from, update_to):
    mess = ('<?xml version="1.0" encoding="windows-1251"?>\n<update>\n'
            f"  <UpdateTime>1</UpdateTime>\n  <UpdateFromVer>{update_from}</UpdateFromVer>\n"
            f"  <UpdateToVer>{update_to}</UpdateToVer>\n</update>\n")
    todo = f'#!/bin/sh\necho "installing {update_to}"\necho {update_to} >> "$1installed.txt"\n'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("mess.dat", mess.encode("cp1251"))
        archive.writestr("todo.bat", todo)
        archive.writestr("payload/readme.txt", f"version {update_to}\n")


def start_browser(profile, downloads):
    for program in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.access(program, os.X_OK):
            print(f"SKIP: {program} is not installed (Debian: chromium, chromium-driver)")
            sys.exit(SKIP)
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--disable-dev-shm-usage", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + profile, "--window-size=1280,900",
                     "--lang=ru"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
        "safebrowsing.enabled": False,
    })
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(WAIT_SECONDS)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    return driver


class BrowserTest:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.shots = args.screenshots
        os.makedirs(self.shots, exist_ok=True)
        self.downloads = os.path.join(work, "downloads")
        os.makedirs(self.downloads)
        data = os.path.join(work, "server-data")
        # The server signs what it publishes with the key the stand-in program trusts (the
        # tests' vendor key), so that the package of the round trip installs.
        os.makedirs(data, exist_ok=True)
        made = subprocess.run([args.client, "vendor-key", os.path.join(data, "update-signing.key")],
                              capture_output=True, text=True, timeout=30)
        assert made.returncode == 0, made.stderr
        self.server = Server(args.server, data,
                             os.path.join(work, "server.log"))
        self.client = Client(args.client, os.path.join(work, "ward-computer"))
        self.driver = start_browser(os.path.join(work, "profile"), self.downloads)
        self.wait = WebDriverWait(self.driver, WAIT_SECONDS)

    # --- helpers -------------------------------------------------------------------------------

    def open(self, path):
        self.driver.get(self.server.base + path)

    def path(self):
        return re.sub(r"^https?://[^/]+", "", self.driver.current_url).split("?")[0]

    def heading(self):
        return self.driver.find_element(By.TAG_NAME, "h1").text

    def body(self):
        return self.driver.find_element(By.TAG_NAME, "body").text

    def submit(self, button_id):
        old = self.driver.find_element(By.TAG_NAME, "html")
        self.driver.find_element(By.ID, button_id).click()
        self.wait.until(lambda d: old != d.find_element(By.TAG_NAME, "html"))

    def screenshot(self, name):
        # The whole page, not just the window.
        height = self.driver.execute_script("return document.documentElement.scrollHeight")
        width = self.driver.get_window_size()["width"]
        self.driver.set_window_size(width, max(600, min(int(height) + 140, 4000)))
        self.driver.save_screenshot(os.path.join(self.shots, name))
        self.driver.set_window_size(1280, 900)

    def expect(self, condition, what):
        if not condition:
            raise AssertionError(what + f"\n  page {self.driver.current_url}:\n" +
                                 self.body()[:1500])

    def no_alert(self):
        try:
            alert = self.driver.switch_to.alert
            text = alert.text
            alert.dismiss()
            raise AssertionError("a script ran on the page: alert " + text)
        except NoAlertPresentException:
            pass

    def upload_through_form(self, path):
        """Sends a file through the form; the download's path when one came, else None."""
        # Two answers of one second have one name; the folder starts empty each time.
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        before = set()
        self.open("/form")
        self.driver.find_element(By.ID, "file").send_keys(path)
        self.driver.find_element(By.ID, "send").click()
        end = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < end:
            done = [name for name in set(os.listdir(self.downloads)) - before
                    if not name.endswith(".crdownload") and not name.endswith(".tmp")]
            if done:
                return os.path.join(self.downloads, done[0])
            if self.driver.find_elements(By.CSS_SELECTOR, "div.error"):
                return None
            time.sleep(0.1)
        raise AssertionError("the form answered neither a download nor an error page")

    def exchange_by_file(self, *settings):
        """One exchange as a user without network makes it; the values after applying."""
        request = os.path.join(self.work, f"request-{time.monotonic_ns()}.out")
        status, written, output = self.client.run("write", request, *settings)
        assert status == 0, "the sync layer wrote no request:\n" + output
        answer = self.upload_through_form(request)
        self.expect(answer is not None, "the form gave no answer file")
        expected = written["LastSessionTimeStamp"] + ".in"
        assert os.path.basename(answer) == expected, (answer, expected)
        status, applied, output = self.client.run("apply", answer)
        assert status == 0, "the sync layer did not apply the answer:\n" + output
        return applied

    # --- the scenarios -------------------------------------------------------------------------

    def staff_login(self):
        result = self.server.command("add-staff", "alice", stdin=PASSWORD + "\n")
        assert result.returncode == 0, result.stderr

        # Every staff address leads to the login page without a session.
        for path in ("/staff/", "/staff/installations", "/staff/installation/1",
                     "/staff/packages"):
            self.open(path)
            self.expect(self.path() == "/staff/login", path + " did not lead to the login page")

        self.driver.find_element(By.ID, "user").send_keys("alice")
        self.driver.find_element(By.ID, "password").send_keys("not the password")
        self.submit("login")
        self.expect(self.path() == "/staff/login" and
                    "Неверное имя пользователя или пароль" in self.body(),
                    "a wrong password was not refused")
        self.driver.find_element(By.ID, "password").send_keys(PASSWORD)
        self.submit("login")
        self.expect(self.path() == "/staff/" and self.heading() == "Сводка",
                    "the right password did not log in")

    def publish_package(self):
        package = os.path.join(self.work, "update-1.1.zip")
        make_package(package, "1.0.0", "1.1")
        self.open("/staff/packages")
        self.driver.find_element(By.ID, "package").send_keys(package)
        self.submit("publish")
        self.expect("опубликован: 1.0.0 → 1.1" in self.body(), "the upload published nothing")
        table = self.driver.find_element(By.ID, "packages").text
        self.expect("1.0.0 → 1.1" in table and "update-1.1.zip" in table,
                    "the chain does not list the package")
        # The same package again would fork the chain: refused in words, nothing published.
        self.driver.find_element(By.ID, "package").send_keys(package)
        self.submit("publish")
        self.expect("не опубликован" in self.body(), "a forking package was not refused")
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#packages tbody tr")
        self.expect(len(rows) == 1, "a refused package was listed")
        self.screenshot("packages.png")

    def offline_round_trip(self):
        self.open("/form")
        page = self.body()
        for words in ("«Далее»", "«Сохранить»", "исходящий файл", "входящий файл",
                      "«Принять файл»"):
            self.expect(words in page, "the form does not say " + words)
        self.screenshot("form.png")
        self.driver.set_window_size(390, 844)
        self.driver.save_screenshot(os.path.join(self.shots, "form-phone.png"))
        overflow = self.driver.execute_script(
            "return document.documentElement.scrollWidth > window.innerWidth")
        self.driver.set_window_size(1280, 900)
        self.expect(not overflow, "the form is wider than a phone's screen")

        applied = self.exchange_by_file(
            "UserInfoEntered=true", "lpuName=" + ORGANISATION, "city=" + CITY,
            "contactPerson=" + PERSON, "pluDepartment=ОРИТН")
        assert applied["ApplicationVersion"] == "1.1", applied
        assert applied["ApplicationId"] == "1", applied
        installed = os.path.join(self.client.app_dir, "installed.txt")
        assert open(installed).read().split() == ["1.1"], "todo.bat of the update did not run"

    def refused_files(self):
        wrong = os.path.join(self.work, "not-a-request.out")
        with open(wrong, "w") as file:
            file.write("Это не пакет обмена.\n")
        self.expect(self.upload_through_form(wrong) is None, "a wrong file was answered")
        self.expect(self.heading() == "Это не исходящий файл программы",
                    "the wrong file got no page that says so")
        self.expect("not-a-request.out" in self.body(), "the page does not name the file")
        back = self.driver.find_element(By.PARTIAL_LINK_TEXT, "Вернуться к форме")
        self.screenshot("form-error.png")
        back.click()
        self.wait.until(lambda d: d.find_elements(By.ID, "file"))

        big = os.path.join(self.work, "big.out")
        with open(big, "wb") as file:
            file.write(os.urandom(self.args.oversize))
        self.expect(self.upload_through_form(big) is None, "an oversized file was answered")
        self.expect(self.heading() == "Файл слишком велик",
                    "the oversized file got no page that says so")
        leftovers = os.listdir(os.path.join(self.server.data, "files", "tmp"))
        assert leftovers == [], f"uploads left behind: {leftovers}"

    def installations(self):
        self.open("/staff/installations")
        table = self.driver.find_element(By.ID, "installations")
        rows = table.find_elements(By.CSS_SELECTOR, "tbody tr")
        self.expect(len(rows) == 1, "the installation that exchanged is not listed")
        cells = [cell.text for cell in rows[0].find_elements(By.TAG_NAME, "td")]
        self.expect(cells[:5] == ["1", ORGANISATION, "ОРИТН", CITY, PERSON],
                    f"the row shows {cells}")
        # The version it reported in that exchange, before it installed the update.
        self.expect(cells[5] == "1.0.0", f"the version shown is {cells[5]}")
        self.no_alert()
        self.expect("&lt;script&gt;alert" in self.driver.page_source,
                    "the contact name is not escaped in the page")
        self.screenshot("installations.png")

        search = self.driver.find_element(By.NAME, "q")
        search.send_keys("нет такой больницы")
        search.submit()
        self.wait.until(lambda d: "Найдено 0" in d.find_element(By.TAG_NAME, "body").text)
        self.open("/staff/installations?q=" + "твер")
        self.expect(len(self.driver.find_elements(By.CSS_SELECTOR, "#installations tbody tr"))
                    == 1, "the search did not find the city")

        self.open("/staff/installation/1")
        self.no_alert()
        contacts = self.driver.find_element(By.CSS_SELECTOR, "table.contacts").text
        self.expect(ORGANISATION in contacts and PERSON in contacts,
                    "the installation page lacks the contact data")

    def csrf_and_reports(self):
        self.open("/staff/installation/1")
        checkbox = self.driver.find_element(By.ID, "reports")
        self.expect(not checkbox.is_selected(), "reports were requested from the start")
        # The same form without its token, as a page of another site would post it.
        checkbox.click()
        self.driver.execute_script(
            "document.querySelectorAll('input[name=csrf]').forEach(e => e.remove())")
        self.submit("save-reports")
        self.expect(self.heading() == "Действие не выполнено",
                    "a form without its token was taken")
        self.open("/staff/installation/1")
        self.expect(not self.driver.find_element(By.ID, "reports").is_selected(),
                    "the refused form changed the switch")

        self.driver.find_element(By.ID, "reports").click()
        self.submit("save-reports")
        self.expect(self.driver.find_element(By.ID, "reports").is_selected(),
                    "the switch did not stay on")

        # The next exchange is told; the one after it brings the report.
        applied = self.exchange_by_file()
        assert applied["ErrorReport"] == "true", applied
        self.exchange_by_file()
        self.open("/staff/installation/1")
        self.screenshot("installation.png")
        reports = self.driver.find_element(By.ID, "reports-table")
        link = reports.find_element(By.LINK_TEXT, "log.txt")
        before = set(os.listdir(self.downloads))
        link.click()
        end = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < end and "log.txt" not in set(os.listdir(self.downloads)) - before:
            time.sleep(0.1)
        self.expect("log.txt" in set(os.listdir(self.downloads)) - before,
                    "log.txt was not downloaded under its name")
        reports.find_element(By.LINK_TEXT, "показать").click()
        self.wait.until(lambda d: d.find_elements(By.TAG_NAME, "pre"))
        self.expect("lpuName=" + ORGANISATION in self.driver.find_element(By.TAG_NAME, "pre").text,
                    "the settings of the report are not shown as text")

    def dashboard(self):
        self.open("/staff/")
        versions = self.driver.find_element(By.ID, "versions").text
        self.expect("1.1" in versions, "the dashboard does not count the version")
        self.expect(self.driver.find_elements(By.CSS_SELECTOR, "svg rect"),
                    "the dashboard draws no exchanges")
        self.screenshot("dashboard.png")

    def logout(self):
        self.open("/staff/")
        self.submit("logout")
        self.expect(self.path() == "/staff/login", "logout did not lead to the login page")
        self.open("/staff/installations")
        self.expect(self.path() == "/staff/login", "the session outlived the logout")

    def run(self):
        for step in (self.staff_login, self.publish_package, self.offline_round_trip,
                     self.refused_files, self.installations, self.csrf_and_reports,
                     self.dashboard, self.logout):
            started = time.monotonic()
            step()
            print(f"ok   {step.__name__} ({time.monotonic() - started:.1f} s)", flush=True)

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--server", required=True, help="the velmora-server program")
    parser.add_argument("--client", required=True, help="the velmora_offline_client program")
    parser.add_argument("--screenshots", required=True, help="folder for the screenshots")
    parser.add_argument("--oversize", type=int, default=1 << 20,
                        help="bytes of the file over the server's limit")
    args = parser.parse_args()

    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(DEADLINE_SECONDS)
    work = tempfile.mkdtemp(prefix="velmora-browser-")
    test = None
    try:
        os.makedirs(os.path.join(work, "server-data"))
        # A small limit, so that an oversized upload is cheap to make.
        with open(os.path.join(work, "server-data", "velmora-server.ini"), "w") as ini:
            ini.write("max_request_size = 256K\n")
        test = BrowserTest(args, work)
        test.run()
        print("all browser checks held")
        return 0
    except (AssertionError, Deadline, Exception) as error:
        print(f"FAIL: {type(error).__name__}: {error}", file=sys.stderr)
        if test is not None:
            try:
                test.driver.save_screenshot(os.path.join(args.screenshots, "failure.png"))
                print("screenshot of the failure: " +
                      os.path.join(args.screenshots, "failure.png"), file=sys.stderr)
            except Exception:
                pass
            log = os.path.join(work, "server.log")
            if os.path.exists(log):
                print("--- server log ---\n" + open(log).read()[-4000:], file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        if test is not None:
            test.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
