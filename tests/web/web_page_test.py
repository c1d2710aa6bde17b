#!/usr/bin/python3
"""lotsentryd's web page in a real browser: Debian's Chromium driven by chromium-driver.

Against a lotsentry-site and a lotsentryd of their own, as a buyer would: sign in with
the token, paste two item links, set a snipe with a 5 s lead on an auction ending 60 s
later, watch the countdown move and see "Won" with its reason within 5 s of the end.
Also: a call without the session cookie and one without the CSRF header are refused, a
foreign Host is refused, and the page loads nothing from another origin. Screenshots at
390 px and 1280 px go to the output folder.

Usage: web_page_test.py BUILD_DIR OUTPUT_DIR
"""
import http.client
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else 'build'
OUT = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(BUILD, 'web-page')
ADMIN_TOKEN = 'web-page-test-admin'
USER = 'sniper'
PASSWORD = 'web-page-pass'


def read_line_starting(stream, prefix, deadline_s=30):
    """The rest of the first line of stream that starts with prefix."""
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        line = stream.readline()
        if not line:
            break
        line = line.decode(errors='replace').strip()
        if line.startswith(prefix):
            return line[len(prefix):].strip()
    raise RuntimeError(f'no line starting with {prefix!r}')


class Site:
    def __init__(self):
        self.process = subprocess.Popen(
            [os.path.join(BUILD, 'site', 'lotsentry-site'), '--listen', '127.0.0.1:0',
             '--seed', 'demo', '--admin-token', ADMIN_TOKEN, '--demo-password', PASSWORD,
             '--no-activity', '--quiet'],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = read_line_starting(self.process.stdout, 'listening on')

    def admin(self, path, **values):
        body = json.dumps(values).encode()
        request = urllib.request.Request(
            f'http://{self.address}/admin/{path}', data=body, method='POST',
            headers={'X-Admin-Token': ADMIN_TOKEN, 'Content-Type': 'application/json'})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read())

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


class Daemon:
    def __init__(self, folder, site_address):
        self.folder = folder
        with open(os.path.join(folder, 'site.cfg'), 'w') as f:
            f.write(f'primary {site_address}\nsecondary {site_address}\nhost {site_address}\n')
        password_file = os.path.join(folder, 'password')
        with open(password_file, 'w') as f:
            f.write(PASSWORD)
        os.chmod(password_file, 0o600)
        # rows, notify, track listings, track bids, delete when over, check on start-up,
        # snipe offset, clock synchronised, clock offset
        with open(os.path.join(folder, 'ls.cfg'), 'wb') as f:
            f.write(f'1 12 1 0 0 0 1 25 0 0\r\n2 {USER}\r\n'.encode())
        self.port = free_port()
        self.log = open(os.path.join(folder, 'daemon.log'), 'wb')
        self.process = subprocess.Popen(
            [os.path.join(BUILD, 'daemon', 'lotsentryd'), '--dir', folder,
             '--listen', f'127.0.0.1:{self.port}', '--password-file', password_file,
             '--socket', os.path.join(folder, 'lotsentryd.sock')],
            stdout=subprocess.DEVNULL, stderr=self.log)
        self.origin = f'http://127.0.0.1:{self.port}'
        deadline = time.monotonic() + 60
        while True:
            token_file = os.path.join(folder, 'api-token')
            if os.path.exists(token_file) and self.answers():
                break
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError('lotsentryd did not start; see ' + folder + '/daemon.log')
            time.sleep(0.1)
        with open(os.path.join(folder, 'api-token')) as f:
            self.token = f.read().strip()
        # Times left count from the site's clock: a buyer waits for the first sync too.
        while not self.synced():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError('lotsentryd did not sync its clock; see ' + folder +
                                   '/daemon.log')
            time.sleep(0.2)

    def synced(self):
        status, body = self.raw('GET', '/api/status',
                                {'Authorization': 'Bearer ' + self.token})
        return status == 200 and json.loads(body).get('clock', {}).get('synced') is True

    def answers(self):
        try:
            return self.raw('GET', '/api/status')[0] in (200, 401)
        except OSError:
            return False

    def raw(self, method, path, headers=None, body=None, host=None):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=10)
        try:
            connection.putrequest(method, path, skip_host=True)
            connection.putheader('Host', host or f'127.0.0.1:{self.port}')
            for key, value in (headers or {}).items():
                connection.putheader(key, value)
            if body is not None:
                connection.putheader('Content-Length', str(len(body)))
            connection.endheaders(body)
            answer = connection.getresponse()
            return answer.status, answer.read()
        finally:
            connection.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=30)
        self.log.close()


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def browser(width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu',
                     '--disable-dev-shm-usage', '--no-first-run',
                     f'--window-size={width},{height}'):
        options.add_argument(argument)
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL', 'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service(shutil.which('chromedriver') or
                                              '/usr/bin/chromedriver'), options=options)
    driver.set_window_size(width, height)
    return driver


def requested_urls(driver):
    urls = []
    for entry in driver.get_log('performance'):
        message = json.loads(entry['message'])['message']
        if message.get('method') == 'Network.requestWillBeSent':
            urls.append(message['params']['request']['url'])
    return urls


class WebPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(OUT, exist_ok=True)
        cls.folder = tempfile.mkdtemp(prefix='lotsentry-web-')
        cls.site = Site()
        try:
            cls.daemon = Daemon(cls.folder, cls.site.address)
        except Exception:
            cls.site.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.daemon.stop()
        cls.site.stop()
        log = os.path.join(cls.folder, 'daemon.log')
        if os.path.exists(log):
            shutil.copy(log, os.path.join(OUT, 'lotsentryd.log'))
        shutil.rmtree(cls.folder, ignore_errors=True)

    def sign_in(self, driver):
        driver.get(self.daemon.origin + '/')
        wait = WebDriverWait(driver, 20)
        field = wait.until(lambda d: d.find_element(By.ID, 'token'))
        wait.until(lambda d: field.is_displayed())
        field.send_keys(self.daemon.token)
        driver.find_element(By.CSS_SELECTOR, '#sign-in-form button[type="submit"]').click()
        wait.until(lambda d: d.find_element(By.ID, 'signed-in').is_displayed())

    def card(self, driver, item):
        return driver.find_element(By.CSS_SELECTOR, f'li.auction[data-item="{item}"]')

    def test_a_buyer_signs_in_adds_snipes_and_wins(self):
        soon = self.site.admin('items/create', item='471100001', title='Brass ship lantern',
                               seller='oldclocks', first_bid='1.00', ends_in=60)['item']
        later = self.site.admin('items/create', item='471100002', title='Walnut writing box',
                                seller='oldclocks', first_bid='2.00', ends_in=4 * 3600)['item']
        link = f'http://{self.site.address}/aw-cgi/eBayISAPI.dll?ViewItem&item='
        driver = browser(1280, 900)
        try:
            self.sign_in(driver)
            driver.find_element(By.ID, 'add-text').send_keys(
                f'Look at these:\n{link}{soon}\n{link}{later}\n')
            driver.find_element(By.CSS_SELECTOR, '#add-form button[type="submit"]').click()
            wait = WebDriverWait(driver, 30)
            wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, 'li.auction')) == 2)
            wait.until(lambda d: 'Brass ship lantern' in self.card(d, soon).text)

            card = self.card(driver, soon)
            card.find_element(By.CSS_SELECTOR, '.open-snipe').click()
            form = card.find_element(By.CSS_SELECTOR, '.snipe-form')
            form.find_element(By.NAME, 'amount').send_keys('20.00')
            form.find_element(By.NAME, 'lead').send_keys('5')
            form.find_element(By.CSS_SELECTOR, 'button[type="submit"]').click()
            wait.until(lambda d: 'Snipe: $20.00' in self.card(d, soon).text)
            self.assertIn('5 s before the end', self.card(driver, soon).text)

            # The countdown moves in the page itself.
            left = self.card(driver, soon).find_element(By.CSS_SELECTOR, '.time-left')
            first = left.text
            WebDriverWait(driver, 5).until(lambda d: left.text != first)
            driver.save_screenshot(os.path.join(OUT, 'desktop-1280.png'))

            end = self.site.admin('item', item=soon)
            wait_s = max(0, int(end['seconds_left'])) + 5
            WebDriverWait(driver, wait_s + 5, poll_frequency=0.2).until(
                lambda d: 'Won' in self.card(d, soon).find_element(By.CSS_SELECTOR,
                                                                    '.outcome').text)
            outcome = self.card(driver, soon).find_element(By.CSS_SELECTOR, '.outcome').text
            self.assertRegex(outcome, r'Won.*\$')
            driver.save_screenshot(os.path.join(OUT, 'desktop-1280-won.png'))

            # Exactly one AcceptBid reached the site for the sniped auction.
            bids = self.site.admin('bids', item=soon)['bids']
            self.assertEqual(1, len([b for b in bids if b['bidder'] == USER]))

            # The logs, newest first.
            driver.find_element(By.CSS_SELECTOR, '#log-form button[type="submit"]').click()
            WebDriverWait(driver, 10).until(
                lambda d: soon in d.find_element(By.ID, 'log-entries').text)

            # A call without the CSRF header, with the session cookie, is refused.
            status = driver.execute_async_script(
                'const done = arguments[arguments.length - 1];'
                'fetch("/api/sync", {method: "POST", credentials: "same-origin"})'
                '.then(r => done(r.status), () => done(-1));')
            self.assertEqual(403, status)

            origin = self.daemon.origin
            # data: URLs are the browser's own (the month field's icon), not requests.
            foreign = [u for u in requested_urls(driver)
                       if u.split(':', 1)[0] in ('http', 'https', 'ws', 'wss', 'ftp')
                       and not u.startswith(origin + '/')]
            self.assertEqual([], foreign)
        finally:
            driver.quit()

    def test_a_phone_sized_page_reads_and_signs_out(self):
        driver = browser(390, 844)
        try:
            self.sign_in(driver)
            WebDriverWait(driver, 10).until(
                lambda d: 'lotsentryd' in d.find_element(By.ID, 'status').text)
            width = driver.execute_script('return document.documentElement.scrollWidth')
            self.assertLessEqual(width, 390)
            driver.save_screenshot(os.path.join(OUT, 'phone-390.png'))
            driver.find_element(By.ID, 'sign-out').click()
            WebDriverWait(driver, 10).until(lambda d: d.find_element(By.ID, 'token').is_displayed())
            status = driver.execute_async_script(
                'const done = arguments[arguments.length - 1];'
                'fetch("/api/auctions", {credentials: "same-origin"})'
                '.then(r => done(r.status), () => done(-1));')
            self.assertEqual(401, status)
        finally:
            driver.quit()

    def test_calls_without_a_session_or_from_a_foreign_host_are_refused(self):
        self.assertEqual(401, self.daemon.raw('GET', '/api/auctions')[0])
        self.assertEqual(401, self.daemon.raw('GET', '/api/auctions',
                                              {'Cookie': 'lotsentry_session=forged'})[0])
        bearer = {'Authorization': 'Bearer ' + self.daemon.token}
        self.assertEqual(200, self.daemon.raw('GET', '/api/auctions', bearer)[0])
        self.assertEqual(403, self.daemon.raw('GET', '/api/auctions', bearer,
                                              host='evil.example')[0])
        status, _ = self.daemon.raw('GET', '/')
        self.assertEqual(200, status)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0], '-v'])
